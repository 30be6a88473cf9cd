#pragma once

// Turning Look values into pixels: colours, materials and fonts resolved to Qt, and the
// shapes every component draws.

#include "ComponentKit/Color.h"
#include "ComponentKit/Font.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/Shadow.h"
#include "ComponentKit/ShapeStyle.h"
#include "Platform/SystemAppearance.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>

class QPainter;
class QWidget;

namespace componentkit {

class EnvReader;

// What colours depend on at paint time.
struct ColorContext {
    platform::ColorScheme scheme = platform::ColorScheme::light;
    platform::RgbColor accent = platform::SystemAppearance::kDefaultAccent;
    // Whether the desktop blurs what lies behind the window. Without a blur a translucent
    // material only lets the content behind it read through, so materials paint opaque.
    bool blursBehind = false;

    // Read through `reader`, so a change of scheme or accent repaints the widget.
    static ColorContext read(EnvReader& reader);
    static ColorContext at(const QWidget* widget);
};

// Components outside 0 to 1 are clamped and NaN counts as 0, only here.
QColor toQColor(const Color& color, const ColorContext& context);
QColor toQColor(const ShapeStyle& style, const ColorContext& context);
// One point is one device-independent pixel; the system family is chosen once.
QFont toQFont(const Font& font);

// A rounded rectangle; the radius is bounded by half the shorter side.
QPainterPath roundedRectPath(const QRectF& rect, double radius);

void fillRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& color);
// The whole line inside `rect`: the path is inset by half the width, and so is the radius.
void strokeInside(QPainter& painter, const QRectF& rect, double radius, double width, const QColor& color);
void strokeCentered(QPainter& painter, const QRectF& rect, double radius, double width, const QColor& color);
// A blurred copy of the shape, offset by the shadow's x and y, drawn below it.
void paintShadow(QPainter& painter, const QRectF& rect, double radius, const Shadow& shadow,
                 const ColorContext& context);

// `a` moved towards `b` by `t` (0 to 1; NaN counts as 0), mixed premultiplied so a transparent
// end does not drag in its hidden colour.
QColor mixColors(const QColor& a, const QColor& b, double t);

// Scales what is painted next by `factor` about the centre of `rect`.
void scaleAbout(QPainter& painter, const QRectF& rect, double factor);

// Shadow, fill and stroke of `look` in `rect`.
void paintShape(QPainter& painter, const QRectF& rect, const ShapeLook& look, const ColorContext& context);

}  // namespace componentkit
