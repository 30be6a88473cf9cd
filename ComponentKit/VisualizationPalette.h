#pragma once

// Eight distinct opaque colours for charts, looked up by any integer position.

#include "ComponentKit/Color.h"

#include <array>
#include <cstdint>
#include <ranges>
#include <unordered_map>

namespace componentkit::visualization {

inline constexpr std::array<Color, 8> kColors{
    Color::rgb(0.2, 0.52, 1.0),  Color::rgb(0.18, 0.76, 0.44), Color::rgb(1.0, 0.58, 0.18),
    Color::rgb(0.62, 0.38, 1.0), Color::rgb(1.0, 0.34, 0.54),  Color::rgb(0.14, 0.78, 0.84),
    Color::rgb(1.0, 0.82, 0.2),  Color::rgb(1.0, 0.3, 0.3)};

// The colour at `index` modulo eight, never negative: -1 is the last colour. Every integer,
// the smallest included, has one.
constexpr Color colorAt(std::int64_t index) {
    constexpr auto n = std::int64_t(kColors.size());
    return kColors[std::size_t((index % n + n) % n)];
}

// Each key paired with the colour of its position. Where a key repeats, its first position wins.
template <std::ranges::input_range Keys, typename Key = std::ranges::range_value_t<Keys>,
          typename Hash = std::hash<Key>>
std::unordered_map<Key, Color, Hash> colorMap(const Keys& keys) {
    std::unordered_map<Key, Color, Hash> result;
    std::int64_t position = 0;
    for (const auto& key : keys) result.try_emplace(key, colorAt(position++));
    return result;
}

}  // namespace componentkit::visualization
