#pragma once

// Colours as values: compared field by field (so a NaN component makes a colour unequal to
// itself), resolved to a screen colour only when painting (see Painting.h).

#include <cstddef>
#include <functional>

namespace componentkit {

class Color {
public:
    // `rgb` is a fixed sRGB colour; `accent` is the system accent colour and `foreground` the
    // label colour of the current scheme, both known only when painting.
    enum class Kind { rgb, accent, foreground };

    // Foreground levels, as the label colours of the platform.
    enum class Level { primary, secondary, tertiary, quaternary };

    constexpr Color() = default;

    static constexpr Color rgb(double red, double green, double blue, double opacity = 1.0) {
        return Color(Kind::rgb, red, green, blue, opacity, Level::primary);
    }
    // Hue on a 0-to-1 circle (wrapping), saturation and brightness 0 to 1.
    static Color hsb(double hue, double saturation, double brightness, double opacity = 1.0);
    static constexpr Color grey(double white, double opacity = 1.0) { return rgb(white, white, white, opacity); }
    static constexpr Color white(double opacity = 1.0) { return rgb(1, 1, 1, opacity); }
    static constexpr Color black(double opacity = 1.0) { return rgb(0, 0, 0, opacity); }
    static constexpr Color clear() { return rgb(0, 0, 0, 0); }
    // The platform's named system colours.
    static constexpr Color systemOrange() { return rgb(1.0, 0.584, 0.0); }
    static constexpr Color systemRed() { return rgb(1.0, 0.231, 0.188); }
    static constexpr Color systemGreen() { return rgb(0.157, 0.804, 0.255); }
    static constexpr Color systemBlue() { return rgb(0.0, 0.478, 1.0); }
    static constexpr Color accent() { return Color(Kind::accent, 0, 0, 0, 1, Level::primary); }
    static constexpr Color primary() { return foreground(Level::primary); }
    static constexpr Color secondary() { return foreground(Level::secondary); }
    static constexpr Color foreground(Level level) { return Color(Kind::foreground, 0, 0, 0, 1, level); }

    // The same colour with its opacity multiplied by `factor`.
    constexpr Color opacity(double factor) const {
        Color copy = *this;
        copy.alpha_ = alpha_ * factor;
        return copy;
    }

    constexpr Kind kind() const { return kind_; }
    constexpr Level level() const { return level_; }
    // sRGB components; 0 for the accent and foreground kinds.
    constexpr double red() const { return red_; }
    constexpr double green() const { return green_; }
    constexpr double blue() const { return blue_; }
    constexpr double alpha() const { return alpha_; }

    friend constexpr bool operator==(const Color&, const Color&) = default;

private:
    constexpr Color(Kind kind, double r, double g, double b, double a, Level level)
        : kind_(kind), level_(level), red_(r), green_(g), blue_(b), alpha_(a) {}

    Kind kind_ = Kind::rgb;
    Level level_ = Level::primary;
    double red_ = 0;
    double green_ = 0;
    double blue_ = 0;
    double alpha_ = 0;
};

std::size_t hashValue(const Color& color);

}  // namespace componentkit

template <>
struct std::hash<componentkit::Color> {
    std::size_t operator()(const componentkit::Color& color) const { return componentkit::hashValue(color); }
};
