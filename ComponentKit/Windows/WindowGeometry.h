#pragma once

// Screen geometry with the origin at the bottom left and y growing upwards, the frame of
// reference every window rule is written in. Only the Qt adapter turns it into Qt's top-left
// coordinates.

namespace componentkit {

struct Point {
    double x = 0;
    double y = 0;
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    constexpr double minX() const { return x; }
    constexpr double minY() const { return y; }
    constexpr double maxX() const { return x + width; }
    constexpr double maxY() const { return y + height; }
    constexpr double midX() const { return x + width * 0.5; }
    constexpr double midY() const { return y + height * 0.5; }
    constexpr Point origin() const { return {x, y}; }
    constexpr Size size() const { return {width, height}; }

    // Half-open, like the platform's own test: the left and bottom edges are inside.
    constexpr bool contains(Point p) const { return p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY(); }
    constexpr Rect insetBy(double d) const { return {x + d, y + d, width - 2 * d, height - 2 * d}; }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace componentkit
