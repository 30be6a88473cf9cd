/*
 * Turns base64 text into a fixed-size Ed25519 public key or detached signature, and checks such a
 * signature over a byte span, all through libsodium. Every entry point first makes sure libsodium
 * is initialised. Decoding refuses text that is not wholly standard base64 or does not decode to
 * exactly the expected length.
 */
#include "Orvane/Application/Updates/UpdateSignature.h"

#include <sodium.h>

#include <algorithm>

#include <string>
#include <vector>

namespace orvane {

namespace {

bool sodiumReady() {
    // The function-local static runs sodium_init only on the first call and keeps its result, so a
    // failed start makes every later decode and verify fail as well.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

template <std::size_t N>
std::optional<std::array<unsigned char, N>> decodeExactly(std::string_view text) {
    if (!sodiumReady()) return std::nullopt;
    std::array<unsigned char, N> bytes{};
    std::size_t length = 0;
    const char* end = nullptr;
    // Room for one byte more than wanted, so a longer text is caught rather than cut.
    std::vector<unsigned char> buffer(N + 1);
    if (sodium_base642bin(buffer.data(), buffer.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size() || length != N) {
        return std::nullopt;
    }
    std::copy_n(buffer.begin(), N, bytes.begin());
    return bytes;
}

}  // namespace

std::optional<UpdatePublicKey> updatePublicKeyFromBase64(std::string_view text) {
    return decodeExactly<crypto_sign_PUBLICKEYBYTES>(text);
}

std::optional<UpdateSignatureBytes> updateSignatureFromBase64(std::string_view text) {
    return decodeExactly<crypto_sign_BYTES>(text);
}

bool verifyUpdateSignature(std::span<const std::byte> data, const UpdateSignatureBytes& signature,
                           const UpdatePublicKey& key) {
    if (!sodiumReady()) return false;
    return crypto_sign_verify_detached(signature.data(), reinterpret_cast<const unsigned char*>(data.data()),
                                       data.size(), key.data()) == 0;
}

}  // namespace orvane
