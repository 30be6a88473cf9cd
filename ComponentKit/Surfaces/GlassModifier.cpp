/*
 * Builds glass surfaces as ordered stacks of layers and paints them. glassLook and
 * glassBackgroundLook turn a shape, material and colours into a GlassLook, and paintGlass draws
 * its layers in order over the shape's path, later ones on top. GlassModifier chooses the
 * platform-glass form when the environment's system version offers it and the layered form
 * otherwise. GlassBackground always takes the layered form and expands in its layout.
 */
#include "ComponentKit/Surfaces/GlassModifier.h"

#include <QPainter>

#include <algorithm>

namespace componentkit {

namespace {

// Opacities of the fallback base fill, the caller's tint, the background wash and the white
// hairline, followed by the hairline's width.
constexpr double kBaseOpacity = 0.35;
constexpr double kTintOpacity = 0.08;
constexpr double kBackgroundWashOpacity = 0.12;
constexpr double kHairlineOpacity = 0.15;
constexpr double kHairlineWidth = 0.5;

GlassLayer fill(const Color& color) { return {GlassLayer::Kind::fill, color}; }

GlassLayer hairline() {
    return {GlassLayer::Kind::hairline, Color::white(kHairlineOpacity), kHairlineWidth};
}

GlassLayer vibrancy(VibrancyMaterial material, VibrancyBlending blending) {
    // Vibrancy layers carry no colour and are always in the active state.
    return {GlassLayer::Kind::vibrancy, Color::clear(), 0, material, blending, VibrancyState::active};
}

}  // namespace

QPainterPath GlassShape::path(const QRectF& rect) const {
    switch (kind) {
        case Kind::roundedRect: return roundedRectPath(rect, radius);
        case Kind::rectangle: {
            QPainterPath path;
            path.addRect(rect);
            return path;
        }
        // Half the shorter side rounds the ends fully: 100 by 30 gives a radius of 15.
        case Kind::capsule: return roundedRectPath(rect, std::min(rect.width(), rect.height()) / 2);
    }
    return {};
}

GlassLook glassLook(GlassShape shape, VibrancyMaterial material, const Color& baseColor, bool platformGlass) {
    if (platformGlass) {
        // Platform glass turns a rectangle into a capsule and keeps the other shapes.
        GlassShape glassShape = shape.kind == GlassShape::Kind::rectangle ? GlassShape::capsule() : shape;
        return {glassShape, {GlassLayer{GlassLayer::Kind::platformGlass, Color::clear()}}};
    }
    return {shape,
            {fill(kGlassFallbackBaseColor.opacity(kBaseOpacity)), vibrancy(material, VibrancyBlending::behindWindow),
             fill(baseColor.opacity(kTintOpacity)), hairline()}};
}

GlassLook glassBackgroundLook(GlassShape shape, const std::optional<Color>& baseColor, VibrancyMaterial material,
                              VibrancyBlending blending) {
    GlassLook look{shape, {fill(kGlassFallbackBaseColor.opacity(kBaseOpacity)), vibrancy(material, blending)}};
    // The wash is added only when a colour is given, and before the hairline, which stays on top.
    if (baseColor) look.layers.push_back(fill(baseColor->opacity(kBackgroundWashOpacity)));
    look.layers.push_back(hairline());
    return look;
}

void paintGlass(QPainter& painter, const QRectF& rect, const GlassLook& look, const QWidget* window,
                const ColorContext& colors) {
    QPainterPath path = look.outline.path(rect);
    // save and restore keep the antialiasing hint from reaching the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const GlassLayer& layer : look.layers) {
        switch (layer.kind) {
            case GlassLayer::Kind::fill: painter.fillPath(path, toQColor(layer.color, colors)); break;
            case GlassLayer::Kind::vibrancy:
                paintVibrancy(painter, path, layer.material, layer.state, window, colors);
                break;
            case GlassLayer::Kind::hairline: {
                // Stroked on an outline inset by half its width, so all of it falls inside the
                // surface instead of half of it being clipped at the edge. A line thinner than
                // a device pixel still inks a whole one.
                double pixel = 1.0 / std::max(1.0, painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
                // At a device pixel ratio of 2 the pixel is 0.5, so a 0.5 hairline insets by 0.25;
                // at ratio 1 it insets by 0.5, though the pen stays 0.5 wide.
                double inset = std::max(layer.width, pixel) / 2;
                QPainterPath inner = look.outline.path(rect.adjusted(inset, inset, -inset, -inset));
                painter.strokePath(inner, QPen(toQColor(layer.color, colors), layer.width, Qt::SolidLine, Qt::FlatCap,
                                               Qt::MiterJoin));
                break;
            }
            case GlassLayer::Kind::platformGlass: {
                // The layer's own colour is unused; the fill is the regular material.
                painter.fillPath(path, toQColor(ShapeStyle(Material::regular), colors));
                // The glass's lit rim.
                painter.strokePath(path, QPen(QColor::fromRgbF(1, 1, 1, 0.22f), 1.0));
                break;
            }
        }
    }
    painter.restore();
}

GlassModifier::GlassModifier(QWidget* content, GlassShape shape, VibrancyMaterial material, Color baseColor,
                             bool prominent, QWidget* parent)
    : SurfaceModifier(content, parent),
      env_(this),
      shape_(shape),
      material_(material),
      baseColor_(baseColor),
      prominent_(prominent) {}

GlassLook GlassModifier::look() {
    const platform::SystemVersion* version = env_(env::systemVersion);
    // Without a system version in the environment, the layered form is used.
    bool platformGlass = version && version->hasPlatformGlass();
    return glassLook(shape_, material_, baseColor_, platformGlass);
}

void GlassModifier::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintGlass(painter, QRectF(rect()), look(), window(), ColorContext::read(env_));
}

GlassBackground::GlassBackground(GlassShape shape, std::optional<Color> baseColor, VibrancyMaterial material,
                                 VibrancyBlending blending, QWidget* parent)
    : QWidget(parent), shape_(shape), baseColor_(baseColor), material_(material), blending_(blending) {
    // Expands both ways so it fills whatever space its layout gives it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

GlassLook GlassBackground::look() const { return glassBackgroundLook(shape_, baseColor_, material_, blending_); }

void GlassBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Colours come from ColorContext::at on this widget at each paint.
    paintGlass(painter, QRectF(rect()), look(), window(), ColorContext::at(this));
}

}  // namespace componentkit
