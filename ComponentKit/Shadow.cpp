/*
 * Hashes a Shadow by folding its colour, radius and both offsets into one seed, the same four
 * fields its equality compares.
 */
#include "ComponentKit/Shadow.h"

#include "Platform/Hashing.h"

namespace componentkit {

std::size_t hashValue(const Shadow& shadow) {
    std::size_t seed = 0;
    platform::hashCombine(seed, shadow.color);
    platform::hashCombine(seed, shadow.radius);
    platform::hashCombine(seed, shadow.x);
    platform::hashCombine(seed, shadow.y);
    return seed;
}

}  // namespace componentkit
