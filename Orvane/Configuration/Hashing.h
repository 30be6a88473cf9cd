#pragma once

#include "Platform/Hashing.h"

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
    void add(std::uint64_t value) { platform::hashCombine(state_, value); }
    void add(std::string_view text) { add(std::uint64_t(std::hash<std::string_view>{}(text))); }
    template <typename E>
        requires std::is_enum_v<E>
    void add(E value) {
        add(std::uint64_t(static_cast<std::underlying_type_t<E>>(value)));
    }
    std::size_t value() const { return state_; }

private:
    std::size_t state_ = 0;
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
