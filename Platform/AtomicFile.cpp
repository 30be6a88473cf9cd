/*
 * Reads and writes small files on POSIX systems. readRegularFile reads a regular file up to a byte
 * cap and refuses anything else without blocking on it. writeFileAtomically replaces a file in
 * four steps: it writes a uniquely named temporary file beside the target, flushes it, renames it
 * over the target, then flushes the folder. Writing and cleanup both pass the path through
 * resolvedWriteTarget first, so a symbolic link is written through to the file at the end of its
 * chain instead of being replaced. Temporary files are named target + ".tmp." + pid + "." + hex
 * digits, and removeStaleTemporaryFiles depends on exactly that shape to find and delete the
 * leftovers of processes that are gone.
 */
#include "Platform/AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Bounds the loop in resolvedWriteTarget, which makes at most kMaxLinks + 1 lstat checks, so a
// cycle of links ends with nothing instead of looping forever.
constexpr int kMaxLinks = 40;  // as the kernel's own limit on a path's links

// Loops because write may accept fewer bytes than asked for: each partial count advances the
// pointer, and an EINTR interruption retries the same range. On any other error it returns false
// and leaves errno for the caller to read.
bool writeAll(int fd, std::string_view contents) {
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        auto written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return false;
        data += written;
        left -= std::size_t(written);
    }
    return true;
}

// Gives the part before the last slash: "a/b/c" gives "a/b", "/etc" gives "/" because the slash is
// at 0, and a bare "name" gives ".", so the result can always be opened as a folder.
std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Gives the text after the last slash, or the whole path when there is none; the cleaner matches
// it against directory-entry names.
std::string nameOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Shared by the writer and the cleaner so that both agree on how temporary names begin.
std::string temporaryPrefix(const std::string& target) { return target + ".tmp."; }

// Always returns false so callers can write return failed(...); the message is only built when the
// caller gave somewhere to put it.
bool failed(std::string* error, const std::string& what, int code) {
    if (error) *error = what + ": " + std::strerror(code);
    return false;
}

// The rename is durable only once the folder holding the new entry is on disk.
void syncFolder(const std::string& folder) {
    // A failure to open or flush the folder is ignored, because the rename has already happened
    // and the write is still reported as done.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// O_NONBLOCK makes opening a FIFO that has no writer return at once instead of hanging, and the
// fstat check below then refuses it. A missing file gets its own status, so callers can tell
// absence apart from failure.
FileRead readRegularFile(const std::string& path, std::size_t maxBytes) {
    FileRead result;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.status = errno == ENOENT ? FileRead::Status::missing : FileRead::Status::failed;
        result.error = std::strerror(errno);
        return result;
    }
    struct stat info {};
    // If fstat fails, the result keeps its default status of failed.
    if (::fstat(fd, &info) != 0) {
        result.error = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        result.status = FileRead::Status::notRegularFile;
        result.error = "not a regular file";
    } else {
        // One byte past the cap tells a file that is too large, whatever its size said.
        char buffer[65536];
        result.status = FileRead::Status::read;
        while (result.text.size() <= maxBytes) {
            // Each read asks for at most maxBytes + 1 - size bytes. With maxBytes 10, the loop
            // stops once 11 bytes are held, and 11 > 10 marks the file tooLarge, so no more than
            // cap + 1 bytes are ever buffered.
            auto count = ::read(fd, buffer, std::min(sizeof buffer, maxBytes + 1 - result.text.size()));
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) {
                result.status = FileRead::Status::failed;
                result.error = std::strerror(errno);
                break;
            }
            if (count == 0) break;
            result.text.append(buffer, std::size_t(count));
        }
        if (result.status == FileRead::Status::read && result.text.size() > maxBytes) {
            result.status = FileRead::Status::tooLarge;
            result.error = "larger than " + std::to_string(maxBytes) + " bytes";
            // The partial text is dropped, so a tooLarge result never carries a truncated file.
            result.text.clear();
        }
    }
    ::close(fd);
    return result;
}

// Follows links one hop at a time with lstat and readlink. The first path that is not a link, or
// that lstat cannot see (such as a missing file), is returned, so a link to a file not yet created
// resolves to where that file will be.
std::optional<std::string> resolvedWriteTarget(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        // A link's st_size is the length of its target, and the one extra byte lets a read that
        // fills the buffer be caught as truncated; a reported size of 0 falls back to 4096.
        std::string link(std::size_t(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        auto length = ::readlink(current.c_str(), link.data(), link.size());
        // A readlink error, an empty target or a truncated read gives nothing instead of a wrong
        // path.
        if (length <= 0 || std::size_t(length) >= link.size()) return std::nullopt;
        link.resize(std::size_t(length));
        // A relative target is joined to the folder of the link itself: a link "conf/app.json"
        // that points to "../real.json" becomes "conf/../real.json".
        current = link[0] == '/' ? link : folderOf(current) + "/" + link;
    }
    return std::nullopt;
}

// The target is resolved first so that the temporary file and the rename both sit beside the real
// file, which leaves any link in place.
bool writeFileAtomically(const std::string& path, std::string_view contents, mode_t mode, std::string* error) {
    auto target = resolvedWriteTarget(path);
    if (!target) return failed(error, "Could not follow the links at " + path, ELOOP);
    struct stat existing {};
    // A missing target, where lstat fails, is allowed; only an existing entry that is not a
    // regular file is refused.
    if (::lstat(target->c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return failed(error, "Not replacing " + *target + ", which is not a regular file", EEXIST);

    // A fresh name made exclusively: a file left at the name, or a link planted there, is
    // never reused, so it cannot lend the new file its mode or redirect the write.
    std::random_device random;
    std::string temporary;
    int fd = -1;
    // Up to 16 random names are tried. Only EEXIST means a name collision worth retrying; any
    // other open error stops at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%08x", unsigned(random()));
        temporary = temporaryPrefix(*target) + std::to_string(::getpid()) + "." + suffix;
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd < 0 && errno != EEXIST) return failed(error, "Could not create " + temporary, errno);
    }
    if (fd < 0) return failed(error, "Could not create " + temporary, EEXIST);

    // The fsync comes before the rename so the data is on disk before the name can point at it.
    // errno is saved right away because close may change it.
    bool ok = writeAll(fd, contents) && ::fsync(fd) == 0;
    int code = errno;
    // A close error counts only when the write and sync succeeded, so the error reported is always
    // the first one.
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return failed(error, "Could not write " + temporary, code);
    }
    // The rename replaces the target in one step. If it fails, the temporary file is removed and
    // the target is left unchanged.
    if (std::rename(temporary.c_str(), target->c_str()) != 0) {
        code = errno;
        ::unlink(temporary.c_str());
        return failed(error, "Could not replace " + *target, code);
    }
    // Reached only after a successful rename.
    syncFolder(folderOf(*target));
    return true;
}

// If the links cannot be followed, it still scans beside path itself.
void removeStaleTemporaryFiles(const std::string& path) {
    auto target = resolvedWriteTarget(path).value_or(path);
    auto folder = folderOf(target);
    // For target "/c/app.json" the prefix is "app.json.tmp.", which is matched against bare entry
    // names.
    auto prefix = nameOf(temporaryPrefix(target));
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) return;
    while (const dirent* entry = ::readdir(directory)) {
        std::string_view name = entry->d_name;
        if (name.substr(0, prefix.size()) != prefix) continue;
        // <prefix><pid> or <prefix><pid>.<hex>
        auto rest = name.substr(prefix.size());
        pid_t pid = 0;
        // The pid must be positive decimal; from_chars stops at the first non-digit and leaves end
        // there.
        auto [end, status] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        if (status != std::errc() || pid <= 0) continue;
        if (end != rest.data() + rest.size()) {
            // Anything other than a dot after the pid, or a dot with nothing after it such as
            // "123.", is skipped, as is a suffix that is not all hex like "123.zz".
            if (*end != '.' || end + 1 == rest.data() + rest.size()) continue;
            bool hex = true;
            for (const char* c = end + 1; c != rest.data() + rest.size(); ++c)
                hex = hex && std::isxdigit(static_cast<unsigned char>(*c));
            if (!hex) continue;
        }
        struct stat info {};
        // AT_SYMLINK_NOFOLLOW makes a link with a matching name be judged as a link and left
        // alone, never by what it points to.
        if (::fstatat(::dirfd(directory), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
        // Signal 0 only probes for the process, and ESRCH means it does not exist. A live process,
        // or one that kill fails on for any other reason, keeps its files.
        bool gone = pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH);
        if (gone) ::unlinkat(::dirfd(directory), entry->d_name, 0);
    }
    ::closedir(directory);
}

}  // namespace platform
