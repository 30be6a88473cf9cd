/*
 * Reads up to three dot-separated numbers from the kernel release, stopping at the first character
 * that is neither a digit nor a separating dot.
 */
#include "Platform/SystemVersion.h"

#include <sys/utsname.h>

namespace platform {

OperatingSystemVersion parseVersion(std::string_view text) {
    int parts[3] = {0, 0, 0};
    std::size_t at = 0;
    for (int& part : parts) {
        std::size_t start = at;
        long value = 0;
        // Stops once a part reaches 1,000,000, keeping it within int.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value < 1'000'000) {
            value = value * 10 + (text[at] - '0');
            ++at;
        }
        if (at == start) break;
        part = int(value);
        if (at >= text.size() || text[at] != '.') break;
        ++at;
    }
    return {parts[0], parts[1], parts[2]};
}

HostSystemVersion::HostSystemVersion() {
    utsname names{};
    // On failure the version stays 0.0.0.
    if (uname(&names) == 0) version_ = parseVersion(names.release);
}

}  // namespace platform
