#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// Replaces the file at `path` with `contents`: written to a temporary file beside it, flushed
// to disk and renamed over it, so a crash leaves the old file or the new one, never half of
// one. A link planted at the temporary name is not followed. False when any step fails; the
// old file is then untouched.
bool writeFileAtomically(const std::string& path, std::string_view contents, mode_t mode);

}  // namespace platform
