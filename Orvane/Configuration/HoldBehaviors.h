#pragma once

// The two hold behaviours: symbol holds (hold a home-row key to type a symbol) and shift
// holds (hold a letter to type its capital).

#include "Orvane/Configuration/AppScope.h"
#include "Orvane/Configuration/Hashing.h"
#include "Orvane/Configuration/SymbolHolds.h"
#include "Platform/Json.h"
#include "Platform/Uuid.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

inline constexpr std::string_view kSymbolHoldsName = "Symbol Holds";
inline constexpr std::string_view kShiftHoldsName = "Shift Holds";
inline constexpr std::int64_t kSymbolHoldsPriority = 10000;
inline constexpr std::int64_t kShiftHoldsPriority = 11000;

struct SymbolHoldBehaviorConfiguration {
    platform::Uuid id;
    std::string name;
    bool isEnabled = false;
    SymbolHoldPreset preset = SymbolHoldPreset::homeRowBrackets;
    std::vector<SymbolHoldBinding> bindings;
    AppScope appScope;
    std::int64_t priority = 0;

    // Exactly six bindings on six distinct keys: the last binding of each key wins and keeps
    // its place, the preset's table fills up missing keys, anything past six is cut.
    static std::vector<SymbolHoldBinding> normalizedBindings(const std::vector<SymbolHoldBinding>& bindings,
                                                             SymbolHoldPreset preset);

    platform::json::Json encode() const;
    // Missing or null keys take their defaults; the bindings come back normalised.
    static SymbolHoldBehaviorConfiguration decode(const platform::json::Json& value,
                                                  const platform::json::Path& path = {});

    friend bool operator==(const SymbolHoldBehaviorConfiguration&, const SymbolHoldBehaviorConfiguration&) = default;
};

struct ShiftHoldBehaviorConfiguration {
    platform::Uuid id;
    std::string name;
    bool isEnabled = false;
    AppScope appScope;
    std::int64_t priority = 0;

    platform::json::Json encode() const;
    static ShiftHoldBehaviorConfiguration decode(const platform::json::Json& value,
                                                 const platform::json::Path& path = {});

    friend bool operator==(const ShiftHoldBehaviorConfiguration&, const ShiftHoldBehaviorConfiguration&) = default;
};

void hashAppend(Hasher& hasher, const SymbolHoldBehaviorConfiguration& behavior);
void hashAppend(Hasher& hasher, const ShiftHoldBehaviorConfiguration& behavior);

}  // namespace orvane

ORVANE_STD_HASH(orvane::SymbolHoldBehaviorConfiguration);
ORVANE_STD_HASH(orvane::ShiftHoldBehaviorConfiguration);
