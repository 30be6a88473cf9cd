#pragma once

// Ed25519 signatures of downloaded updates (libsodium).

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace orvane {

using UpdatePublicKey = std::array<unsigned char, 32>;
using UpdateSignatureBytes = std::array<unsigned char, 64>;

// The key from its base64 text; none unless it is exactly 32 bytes.
std::optional<UpdatePublicKey> updatePublicKeyFromBase64(std::string_view text);
// The signature from its base64 text; none unless it is exactly 64 bytes.
std::optional<UpdateSignatureBytes> updateSignatureFromBase64(std::string_view text);
// True only when `signature` is the publisher's detached signature of exactly `data`.
bool verifyUpdateSignature(std::span<const std::byte> data, const UpdateSignatureBytes& signature,
                           const UpdatePublicKey& key);

}  // namespace orvane
