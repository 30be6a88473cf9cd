#include "ComponentKit/Shadow.h"

#include "ComponentKit/Hashing.h"

namespace componentkit {

std::size_t hashValue(const Shadow& shadow) {
    std::size_t seed = 0;
    hashCombine(seed, shadow.color);
    hashCombine(seed, shadow.radius);
    hashCombine(seed, shadow.x);
    hashCombine(seed, shadow.y);
    return seed;
}

}  // namespace componentkit
