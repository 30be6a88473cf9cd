/*
 * Makes random version-4 identifiers, parses and prints the hyphenated text form, and hashes
 * identifiers for unordered containers.
 */
#include "Platform/Uuid.h"

#include <random>

namespace platform {

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

Uuid Uuid::random() {
    // Each thread seeds its own generator once from eight random_device draws, so calls on
    // different threads share no state.
    thread_local std::mt19937_64 generator{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }()};
    std::array<std::uint8_t, 16> bytes{};
    for (int half = 0; half < 2; ++half) {
        auto value = generator();
        // Two 64-bit draws fill the sixteen bytes, lowest byte first within each draw.
        for (int i = 0; i < 8; ++i) bytes[half * 8 + i] = std::uint8_t(value >> (8 * i));
    }
    bytes[6] = std::uint8_t((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = std::uint8_t((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    return Uuid(bytes);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    std::size_t byte = 0;
    for (std::size_t i = 0; i < 36;) {
        // Hyphens sit at text positions 8, 13, 18 and 23. Every other position starts a pair of
        // hex digits, so 32 digits fill exactly 16 bytes.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        int high = hexValue(text[i]);
        int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // The first digit of a pair is the high nibble, so "4a" gives 0x4A.
        bytes[byte++] = std::uint8_t(high << 4 | low);
        i += 2;
    }
    return Uuid(bytes);
}

std::string Uuid::uuidString() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < 16; ++i) {
        // A hyphen before bytes 4, 6, 8 and 10 gives digit groups of 8, 4, 4, 4 and 12.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kDigits[bytes_[i] >> 4];
        text += kDigits[bytes_[i] & 15];
    }
    return text;
}

}  // namespace platform

std::size_t std::hash<platform::Uuid>::operator()(const platform::Uuid& uuid) const noexcept {
    std::uint64_t a = 0, b = 0;
    for (int i = 0; i < 8; ++i) {
        a = a << 8 | uuid.bytes()[i];
        b = b << 8 | uuid.bytes()[i + 8];
    }
    // The second half is multiplied before the xor, so equal halves do not cancel to zero.
    return std::size_t(a ^ (b * 0x9E3779B97F4A7C15ULL));
}
