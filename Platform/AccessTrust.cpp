/*
 * Answers the two Linux input permission checks for HostAccessTrust. Posting is allowed when the
 * uinput path is writable. Reading is allowed when some event* entry in the input directory is a
 * keyboard, judged by its sysfs key capability bitmap, and that device can be opened for reading.
 * The bitmap check is a free function, so it can be tested without real devices.
 */
#include "Platform/AccessTrust.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// Linux input key codes of A, Z, Q, P and Space: a device with all of them is a keyboard.
constexpr int kProbeKeys[] = {30, 44, 16, 25, 57};

// If the file cannot be opened, getline fails and the empty line is returned, which the bitmap
// check treats as "not a keyboard".
std::string readFirstLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

bool keyCapabilitiesDescribeKeyboard(const std::string& bitmapText) {
    std::istringstream words(bitmapText);
    std::vector<std::uint64_t> values;
    std::string word;
    while (words >> word) {
        try {
            values.push_back(std::stoull(word, nullptr, 16));
        } catch (...) {
            // A word that stoull cannot parse, such as "zz", makes the whole bitmap count as "not
            // a keyboard".
            return false;
        }
    }
    if (values.empty()) return false;
    // The last word holds bits 0..63 on every architecture we build for.
    for (int key : kProbeKeys) {
        // Worked example: key 44 gives word index 44 / 64 = 0 and bit 44 % 64 = 44, read from the
        // last word; every probe key is below 64, so all of them are found there.
        std::size_t wordIndex = std::size_t(key) / 64;
        if (wordIndex >= values.size()) return false;
        std::uint64_t bits = values[values.size() - 1 - wordIndex];
        if (!(bits & (std::uint64_t(1) << (key % 64)))) return false;
    }
    return true;
}

HostAccessTrust::HostAccessTrust(std::string uinputPath, std::string inputDirectory, std::string sysInputDirectory)
    : uinputPath_(std::move(uinputPath)),
      inputDirectory_(std::move(inputDirectory)),
      sysInputDirectory_(std::move(sysInputDirectory)) {}

bool HostAccessTrust::isTrustedToPostEvents() const { return ::access(uinputPath_.c_str(), W_OK) == 0; }

bool HostAccessTrust::isKeyboard(const std::string& eventName) const {
    auto capabilities = std::filesystem::path(sysInputDirectory_) / eventName / "device" / "capabilities" / "key";
    return keyCapabilitiesDescribeKeyboard(readFirstLine(capabilities));
}

bool HostAccessTrust::canReadKeyboardDevices() const {
    std::error_code error;
    // If the directory cannot be read, the error overload yields an end iterator and no exception,
    // so the loop does not run and the result is false.
    for (const auto& entry : std::filesystem::directory_iterator(inputDirectory_, error)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("event", 0) != 0 || !isKeyboard(name)) continue;
        // A single successful open proves read access, so the search stops at the first keyboard
        // that opens; devices that fail to open are skipped.
        int fd = ::open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        ::close(fd);
        return true;
    }
    return false;
}

}  // namespace platform
