#pragma once

// Our own vector glyphs for the symbols whose shape no icon theme has: the up-and-down
// chevron of pop-up controls, the info "i" in a circle, check, cross and down arrow knocked
// out of a filled circle, the Caps Lock key's arrow and bar, the accessibility figure and the
// pointing hand. Each is one fill path in a square, so it takes any single colour.

#include <QPainterPath>
#include <QRectF>

#include <optional>
#include <string_view>
#include <vector>

namespace componentkit {

// The glyph fitted and centred in `rect` (its shorter side), or none for a symbol we do not draw.
std::optional<QPainterPath> drawnSymbolPath(std::string_view symbol, const QRectF& rect);
std::vector<std::string_view> drawnSymbolNames();

}  // namespace componentkit
