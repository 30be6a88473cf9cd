#pragma once

// Profile export and import: the file panels, the file access, the default file name and the
// toasts around the model's two profile operations. Every outcome ends in a toast or, for a
// cancelled panel, in nothing at all; nothing propagates to the caller.

#include "ComponentKit/Feedback/ToastManager.h"
#include "Orvane/Application/OrvaneAppModel.h"
#include "Orvane/Settings/FileDialogs.h"
#include "Platform/Clock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::settings {

inline constexpr const char* kProfileExtension = "orvaneprofile";
// Larger files, and anything that is not a regular file, are not read.
inline constexpr std::uint64_t kMaximumProfileBytes = 4 * 1024 * 1024;
inline constexpr double kSuccessToastSeconds = 3.0;
inline constexpr double kErrorToastSeconds = 4.0;

// The profile type first, then JSON; both panels offer the same list.
std::vector<FileType> profileContentTypes();
// "orvane-profile-" and today's local date as yyyy-MM-dd, then ".orvaneprofile".
std::string defaultProfileFileName(const platform::Clock& clock);
SaveDialogOptions exportDialogOptions(const platform::Clock& clock);
OpenDialogOptions importDialogOptions();
// "Imported 3 behaviors (1 enabled)": plural for every count.
std::string importSuccessMessage(const ProfileImportSummary& summary);

// Reading and writing profile files, behind a seam for tests.
class ProfileFiles {
public:
    virtual ~ProfileFiles() = default;
    // The whole contents of a regular file of at most kMaximumProfileBytes; none otherwise.
    virtual std::optional<std::string> read(const std::string& path) = 0;
    // Replaces the file at once or not at all; false when it could not.
    virtual bool write(const std::string& path, const std::string& bytes) = 0;
};

class HostProfileFiles final : public ProfileFiles {
public:
    std::optional<std::string> read(const std::string& path) override;
    bool write(const std::string& path, const std::string& bytes) override;
};

class ProfileTransfer {
public:
    // All must outlive the transfer.
    ProfileTransfer(OrvaneAppModel& model, FileDialogs& dialogs, ProfileFiles& files, componentkit::ToastManager& toasts);

    // The "Export" button: save panel, the model's document, an atomic write, a toast.
    void exportProfile();
    // The "Import" button: open panel, the file's bytes to the model, a toast.
    void importProfile();

private:
    void reportError(const std::string& description);

    OrvaneAppModel& model_;
    FileDialogs& dialogs_;
    ProfileFiles& files_;
    componentkit::ToastManager& toasts_;
};

}  // namespace orvane::settings
