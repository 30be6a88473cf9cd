/*
 * Builds colours from hue, saturation and brightness, and hashes colours. hsb uses the six-sector
 * conversion from HSB to RGB. hashValue combines the kind, the level and all four components, so
 * colours that compare equal hash alike.
 */
#include "ComponentKit/Color.h"

#include "Platform/Hashing.h"

#include <cmath>

namespace componentkit {

Color Color::hsb(double hue, double saturation, double brightness, double opacity) {
    // std::floor of an infinite hue gives no usable sector, so such a hue, like NaN, gives NaN
    // components and keeps the opacity.
    if (!std::isfinite(hue)) {
        double nan = std::nan("");
        return rgb(nan, nan, nan, opacity);
    }
    // For example, 1.25 becomes 0.25 and -0.25 becomes 0.75.
    double h = hue - std::floor(hue);  // a full turn is the same hue
    double sector = h * 6.0;
    // If h * 6 rounds up to 6 for a hue just below a full turn, the modulo returns it to sector 0,
    // red.
    int index = int(std::floor(sector)) % 6;
    double f = sector - std::floor(sector);
    double p = brightness * (1 - saturation);
    double q = brightness * (1 - saturation * f);
    double t = brightness * (1 - saturation * (1 - f));
    double v = brightness;
    switch (index) {
        // Example: hue 0.25 with full saturation and brightness gives sector 1.5, so index 1 and f
        // 0.5, giving q 0.5 and rgb(0.5, 1, 0).
        case 0: return rgb(v, t, p, opacity);
        case 1: return rgb(q, v, p, opacity);
        case 2: return rgb(p, v, t, opacity);
        case 3: return rgb(p, q, v, opacity);
        case 4: return rgb(t, p, v, opacity);
        default: return rgb(v, p, q, opacity);  // 5, and NaN hues
    }
}

std::size_t hashValue(const Color& color) {
    std::size_t seed = 0;
    platform::hashCombine(seed, int(color.kind()));
    platform::hashCombine(seed, int(color.level()));
    platform::hashCombine(seed, color.red());
    platform::hashCombine(seed, color.green());
    platform::hashCombine(seed, color.blue());
    platform::hashCombine(seed, color.alpha());
    return seed;
}

}  // namespace componentkit
