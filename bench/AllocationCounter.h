#pragma once

#include <cstdint>

namespace orvane::bench {

// Heap allocations made through operator new since the program started.
std::uint64_t allocationCount();

}  // namespace orvane::bench
