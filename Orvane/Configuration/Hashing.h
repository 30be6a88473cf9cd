#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>

namespace orvane {

// Feeds values in order into one 64-bit state. Types hash by appending their fields in
// declared order through a `hashAppend(Hasher&, const T&)` overload.
class Hasher {
public:
    void add(std::uint64_t value) {
        state_ ^= value + 0x9E3779B97F4A7C15ULL + (state_ << 6) + (state_ >> 2);
        state_ *= 0xFF51AFD7ED558CCDULL;
    }
    void add(std::string_view text) { add(std::uint64_t(std::hash<std::string_view>{}(text))); }
    template <typename E>
        requires std::is_enum_v<E>
    void add(E value) {
        add(std::uint64_t(static_cast<std::underlying_type_t<E>>(value)));
    }
    std::size_t value() const { return std::size_t(state_ ^ (state_ >> 29)); }

private:
    std::uint64_t state_ = 0xCBF29CE484222325ULL;
};

template <typename T>
std::size_t hashOf(const T& value) {
    Hasher hasher;
    hashAppend(hasher, value);
    return hasher.value();
}

}  // namespace orvane

// std::hash for a configuration type through its hashAppend overload.
#define ORVANE_STD_HASH(Type)                                                                   \
    template <>                                                                                 \
    struct std::hash<Type> {                                                                    \
        std::size_t operator()(const Type& value) const { return ::orvane::hashOf(value); }     \
    }
