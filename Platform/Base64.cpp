/*
 * Encodes bytes as standard base64 with '=' padding and decodes such text back, refusing anything
 * malformed. Both directions work in 24-bit groups: three bytes become four 6-bit indexes into
 * kAlphabet, and decodeChar reverses that mapping.
 */
#include "Platform/Base64.h"

namespace platform {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives each character's position in kAlphabet, and -1 for any character outside it, which
// base64Decode treats as malformed.
int decodeChar(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string base64Encode(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    // Reserves four characters for each started group of three bytes: 4 bytes need (4 + 2) / 3 * 4
    // = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // The test i + 2 < size keeps the loop to whole triples; the 0 to 2 bytes left over are
    // handled below.
    for (; i + 2 < bytes.size(); i += 3) {
        std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    // One leftover byte gives two characters plus "==", and two leftover bytes give three
    // characters plus "=": the single byte 0x4D encodes as "TQ==".
    if (std::size_t rest = bytes.size() - i) {
        std::uint32_t n = bytes[i] << 16;
        if (rest == 2) n |= bytes[i + 1] << 8;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
    // Only complete four-character groups are accepted, so text without padding is refused.
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int padding = 0;
        for (int j = 0; j < 4; ++j) {
            char c = text[i + j];
            // '=' counts as padding only in the final group and only in its last two places; an
            // '=' anywhere else reaches decodeChar and fails.
            if (c == '=' && i + 4 == text.size() && j >= 2) {
                v[j] = 0;
                ++padding;
            } else {
                // A data character after padding, as in "ab=c", makes the text malformed.
                if (padding) return std::nullopt;
                v[j] = decodeChar(c);
                if (v[j] < 0) return std::nullopt;
            }
        }
        std::uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out.push_back(std::uint8_t(n >> 16));
        // Each '=' drops one trailing byte, so "TQ==" yields only n >> 16.
        if (padding < 2) out.push_back(std::uint8_t(n >> 8));
        if (padding < 1) out.push_back(std::uint8_t(n));
    }
    return out;
}

}  // namespace platform
