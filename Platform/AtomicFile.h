#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// A file from outside, read without ever blocking: a FIFO or a device at the path is refused
// instead of waited on, and a file larger than the cap is not read whole.
struct FileRead {
    enum class Status { read, missing, notRegularFile, tooLarge, failed };
    Status status = Status::failed;
    std::string text;   // the contents, when read
    std::string error;  // the reason, when failed
};
FileRead readRegularFile(const std::string& path, std::size_t maxBytes);

// Where a write to `path` lands: `path` itself, or, when `path` is a symbolic link, the file
// it leads to (followed through every link in a chain), so a link kept in a dotfiles folder
// stays a link. Nothing when the chain loops or a link cannot be read.
std::optional<std::string> resolvedWriteTarget(const std::string& path);

// Replaces the file at `path` with `contents`: written to a new temporary file beside it
// (created exclusively, with `mode`, never through a link), flushed to disk and renamed over
// it, then the folder is flushed, so a crash leaves the old file or the new one, never half of
// one. A link at `path` is written through, never replaced. Anything but a regular file at the
// target is refused. False when any step fails, with the reason in `error` when given; the old
// file is then untouched.
bool writeFileAtomically(const std::string& path, std::string_view contents, mode_t mode,
                         std::string* error = nullptr);

// Removes the temporary files a write to `path` left behind when its process died mid-write:
// only regular files of this user, named as this process's writes name them, whose process is
// gone (or is this one, which has no write in progress when it calls this).
void removeStaleTemporaryFiles(const std::string& path);

}  // namespace platform
