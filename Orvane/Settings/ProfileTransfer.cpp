/*
 * Builds the options for the save and open panels, reads and writes profile files on the host, and
 * wraps the model's export and import in those panels and in toasts. exportProfile goes from a
 * chosen path to the model's document and then to ProfileFiles::write. importProfile goes the
 * other way: it passes the bytes it read to the model and turns the returned summary into a
 * success toast. Any OrvaneProfileTransferError or std::exception is caught and shown through
 * reportError, and a missing or empty path returns with no toast.
 */
#include "Orvane/Settings/ProfileTransfer.h"

#include "Platform/AtomicFile.h"
#include "Platform/Date.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::settings {

std::vector<FileType> profileContentTypes() {
    return {FileType{"Orvane Profile", kProfileExtension}, FileType{"JSON", "json"}};
}

// The date comes from the clock that is passed in, not from the system, so the name follows
// whatever clock the model's loop holds.
std::string defaultProfileFileName(const platform::Clock& clock) {
    return "orvane-profile-" + platform::localDayString(platform::Date{clock.wallNanos()}) + "." + kProfileExtension;
}

SaveDialogOptions exportDialogOptions(const platform::Clock& clock) {
    return SaveDialogOptions{
        .title = "Export Orvane Profile",
        .message = "Save your remap configuration for backup or transfer.",
        .prompt = "Export",
        .defaultFileName = defaultProfileFileName(clock),
        .allowedTypes = profileContentTypes(),
        .canCreateFolders = true,
    };
}

OpenDialogOptions importDialogOptions() {
    return OpenDialogOptions{
        .title = "Import Orvane Profile",
        .message = "Choose an Orvane profile file.",
        .prompt = "Import",
        .allowedTypes = profileContentTypes(),
    };
}

std::string importSuccessMessage(const ProfileImportSummary& summary) {
    return "Imported " + std::to_string(summary.behaviorCount) + " behaviors (" +
           std::to_string(summary.enabledBehaviorCount) + " enabled)";
}

std::optional<std::string> HostProfileFiles::read(const std::string& path) {
    // Non-blocking, so that a named pipe cannot hold the open; it is refused just after.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // A path that cannot be opened gives no contents, the same result as an oversized file or one
    // that is not a regular file.
    if (fd < 0) return std::nullopt;
    struct stat status {};
    std::optional<std::string> contents;
    // The type and size are checked on the open descriptor, so the file that is tested is the file
    // that gets read, even if the path is changed to name another.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && std::uint64_t(status.st_size) <= kMaximumProfileBytes) {
        // Read one byte past the limit, so that a file that grew since is caught too.
        std::string bytes;
        bytes.resize(kMaximumProfileBytes + 1);
        std::size_t used = 0;
        bool failed = false;
        while (used < bytes.size()) {
            auto got = ::read(fd, bytes.data() + used, bytes.size() - used);
            // A read interrupted by a signal is retried; any other error marks the read as failed,
            // and that error or end of file (got == 0) ends the loop.
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) failed = true;
            if (got <= 0) break;
            used += std::size_t(got);
        }
        // With the 4194304-byte limit the buffer holds 4194305 bytes; if all of them fill, used
        // exceeds the limit and contents stay empty.
        if (!failed && used <= kMaximumProfileBytes) {
            bytes.resize(used);
            contents = std::move(bytes);
        }
    }
    ::close(fd);
    return contents;
}

bool HostProfileFiles::write(const std::string& path, const std::string& bytes) {
    return platform::writeFileAtomically(path, bytes, 0666);
}

ProfileTransfer::ProfileTransfer(OrvaneAppModel& model, FileDialogs& dialogs, ProfileFiles& files,
                                 componentkit::ToastManager& toasts)
    : model_(model), dialogs_(dialogs), files_(files), toasts_(toasts) {}

void ProfileTransfer::exportProfile() {
    auto path = dialogs_.chooseSaveLocation(exportDialogOptions(model_.loop().clock()));
    // A cancelled panel gives no path, and an empty path is handled the same way: no write and no
    // toast.
    if (!path || path->empty()) return;
    try {
        // The model's export runs inside the try, so an exception it throws becomes an error toast
        // instead of reaching the caller.
        std::string bytes = model_.exportProfile();
        if (!files_.write(*path, bytes)) throw OrvaneProfileTransferError::writeFailed(*path);
        // The toast names only the last path component, so a save to any folder shows "Exported
        // backup.orvaneprofile".
        toasts_.success("Exported " + std::filesystem::path(*path).filename().string(), kSuccessToastSeconds);
    } catch (const OrvaneProfileTransferError& error) {
        reportError(error.description());
    } catch (const std::exception& error) {
        reportError(error.what());
    }
}

void ProfileTransfer::importProfile() {
    auto path = dialogs_.chooseFileToOpen(importDialogOptions());
    if (!path || path->empty()) return;
    try {
        auto bytes = files_.read(*path);
        // An unreadable, oversized or irregular file all arrive here as none, and each becomes the
        // same read-failed error for the path.
        if (!bytes) throw OrvaneProfileTransferError::readFailed(*path);
        // The success toast is built only after importProfile returns, so if the model rejects the
        // bytes by throwing, its error is shown and no success toast appears.
        toasts_.success(importSuccessMessage(model_.importProfile(*bytes)), kSuccessToastSeconds);
    } catch (const OrvaneProfileTransferError& error) {
        reportError(error.description());
    } catch (const std::exception& error) {
        reportError(error.what());
    }
}

void ProfileTransfer::reportError(const std::string& description) { toasts_.error(description, kErrorToastSeconds); }

}  // namespace orvane::settings
