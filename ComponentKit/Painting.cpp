/*
 * Turns Look values into Qt drawing: Colors and ShapeStyles become QColors resolved against a
 * ColorContext (scheme, accent, blur), Fonts become QFonts, and helpers fill, stroke and shadow
 * rounded rectangles. paintShape composes the helpers as shadow, then fill, then stroke, so each
 * later layer lies on top. Each fill and stroke helper wraps its changes in save/restore, so the
 * caller's pen, brush and hints come back unchanged. systemFont keeps its two fonts in statics, so
 * the system family is read once per process.
 */
#include "ComponentKit/Painting.h"

#include "ComponentKit/Environment.h"
#include "ComponentKit/ShadowBlur.h"
#include "ComponentKit/Tokens.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace componentkit {

namespace {

// NaN becomes 0 and the rest is pinned to 0..1, so 1.2 gives 1 and -0.3 gives 0.
double unit(double component) {
    if (std::isnan(component)) return 0;
    return std::clamp(component, 0.0, 1.0);
}

// Every channel passes through unit, so QColor::fromRgbF never sees an out-of-range value.
QColor rgba(double r, double g, double b, double a) { return QColor::fromRgbF(unit(r), unit(g), unit(b), unit(a)); }

// The label colours' opacities, primary to quaternary.
double levelOpacity(Color::Level level) {
    // Multiplied by the Color's own alpha in toQColor; the final return covers values outside the
    // enum.
    switch (level) {
        case Color::Level::primary: return 0.85;
        case Color::Level::secondary: return 0.6;  // reads at 4.5:1 on every surface of both schemes
        case Color::Level::tertiary: return 0.26;
        case Color::Level::quaternary: return 0.1;
    }
    return 1;
}

// Only consulted when the context blurs behind the window; otherwise materials paint opaque.
double materialOpacity(Material material) {
    switch (material) {
        case Material::ultraThin: return 0.35;
        case Material::thin: return 0.5;
        case Material::regular: return 0.65;
        case Material::thick: return 0.8;
        case Material::ultraThick: return 0.9;
    }
    return 1;
}

// The names are offset by one step at the light end: ultraLight maps to Thin and thin to
// ExtraLight.
QFont::Weight qtWeight(FontWeight weight) {
    switch (weight) {
        case FontWeight::ultraLight: return QFont::Thin;
        case FontWeight::thin: return QFont::ExtraLight;
        case FontWeight::light: return QFont::Light;
        case FontWeight::regular: return QFont::Normal;
        case FontWeight::medium: return QFont::Medium;
        case FontWeight::semibold: return QFont::DemiBold;
        case FontWeight::bold: return QFont::Bold;
        case FontWeight::heavy: return QFont::ExtraBold;
        case FontWeight::black: return QFont::Black;
    }
    return QFont::Normal;
}

const QFont& systemFont(FontDesign design) {
    // Function statics are initialised on the first call only, so later changes to the system
    // fonts are not picked up.
    static const QFont standard = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    static const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    switch (design) {
        case FontDesign::standard: return standard;
        case FontDesign::monospaced: return fixed;
    }
    return standard;
}

// Falls back to 96 when there is no primary screen, which keeps the point-size conversion in
// toQFont finite.
double logicalDpi() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

}  // namespace

ColorContext ColorContext::read(EnvReader& reader) {
    // blursBehind keeps its default of false.
    return {reader.read(env::colorScheme), reader.read(env::accentColor)};
}

ColorContext ColorContext::at(const QWidget* widget) {
    // Reads the environment directly rather than through an EnvReader.
    return {Environment::read(widget, env::colorScheme), Environment::read(widget, env::accentColor)};
}

QColor toQColor(const Color& color, const ColorContext& context) {
    switch (color.kind()) {
        case Color::Kind::rgb: return rgba(color.red(), color.green(), color.blue(), color.alpha());
        // An accent Color takes the context's accent channels but keeps its own alpha.
        case Color::Kind::accent: {
            const auto& a = context.accent;
            return rgba(a.red, a.green, a.blue, color.alpha());
        }
        case Color::Kind::foreground: {
            // Foreground is white in the dark scheme and black in the light one, at level opacity
            // times alpha: secondary at alpha 0.5 in dark gives white at 0.3.
            double base = context.scheme == platform::ColorScheme::dark ? 1.0 : 0.0;
            return rgba(base, base, base, levelOpacity(color.level()) * color.alpha());
        }
    }
    // An invalid QColor, for kinds outside the enum.
    return {};
}

QColor toQColor(const ShapeStyle& style, const ColorContext& context) {
    // A plain colour goes through the Color overload; otherwise the style is a material.
    if (const Color* color = style.color()) return toQColor(*color, context);
    // With a blur a thin material gets alpha 0.5; without one every material is fully opaque.
    const double opacity = context.blursBehind ? materialOpacity(*style.material()) : 1.0;
    bool dark = context.scheme == platform::ColorScheme::dark;
    // Each scheme has one fixed grey; only the opacity depends on the material.
    return dark ? rgba(0.11, 0.11, 0.12, opacity) : rgba(0.96, 0.96, 0.97, opacity);
}

QFont toQFont(const Font& font) {
    QFont result = systemFont(font.design);
    // Font sizes are in device-independent pixels, converted to points: 12 at 96 dpi gives 12 × 72
    // / 96 = 9 pt. Sizes below 0.1 are raised to 0.1, so Qt always gets a positive size.
    result.setPointSizeF(std::max(font.size, 0.1) * 72.0 / logicalDpi());
    result.setWeight(qtWeight(font.weight));
    return result;
}

QPainterPath roundedRectPath(const QRectF& rect, double radius) {
    QPainterPath path;
    // A 40×20 rect asked for radius 15 gets 10, so an over-large radius makes a pill rather than a
    // distorted shape.
    double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    // std::clamp passes a NaN radius straight through, so it is replaced by 0 here.
    if (std::isnan(r)) r = 0;
    path.addRoundedRect(rect, r, r);
    return path;
}

void fillRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    // Fully transparent colours and empty rects draw nothing and leave the painter untouched.
    if (color.alpha() == 0 || rect.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(roundedRectPath(rect, radius));
    painter.restore();
}

void strokeCentered(QPainter& painter, const QRectF& rect, double radius, double width, const QColor& color) {
    // The negated test also rejects NaN widths, as well as zero and negative ones.
    if (!(width > 0) || color.alpha() == 0 || rect.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRectPath(rect, radius));
    painter.restore();
}

void strokeInside(QPainter& painter, const QRectF& rect, double radius, double width, const QColor& color) {
    // A pen of width w centred on a path inset by w/2 ends exactly at the rect's edge: a 20-wide
    // rect with width 2 is stroked on the 1..19 path with the radius reduced by 1.
    double half = width / 2;
    QRectF inset = rect.adjusted(half, half, -half, -half);
    // A rect narrower than the line draws nothing; a zero-sized inset then stops at
    // strokeCentered's empty check.
    if (inset.width() < 0 || inset.height() < 0) return;
    strokeCentered(painter, inset, std::max(radius - half, 0.0), width, color);
}

void paintShadow(QPainter& painter, const QRectF& rect, double radius, const Shadow& shadow,
                 const ColorContext& context) {
    // The shadow colour is resolved first so a transparent shadow costs nothing.
    QColor color = toQColor(shadow.color, context);
    if (color.alpha() == 0 || rect.isEmpty()) return;
    QRectF shape = rect.translated(shadow.x, shadow.y);
    // Radii of 0.5 or less, and NaN, skip the blur and draw a hard copy of the shape at the
    // offset.
    if (!(shadow.radius > 0.5)) {
        fillRoundedRect(painter, shape, radius, color);
        return;
    }
    // The blur is rendered at the device's pixel ratio so it stays sharp on high-density screens.
    double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    BlurredShape blurred = blurredRoundedRect(shape.size(), radius, shadow.radius, color, scale);
    // The image reaches `margin` past the shape on each side, so it is drawn that far up and left
    // of the offset shape.
    painter.drawImage(shape.topLeft() - QPointF(blurred.margin, blurred.margin), blurred.image);
}

void paintShape(QPainter& painter, const QRectF& rect, const ShapeLook& look, const ColorContext& context) {
    // The shadow is painted first so the fill covers its part under the shape.
    paintShadow(painter, rect, look.cornerRadius, look.shadow, context);
    if (look.fill) fillRoundedRect(painter, rect, look.cornerRadius, toQColor(*look.fill, context));
    if (const auto& stroke = look.stroke) {
        QColor color = toQColor(stroke->color, context);
        switch (stroke->placement) {
            case StrokePlacement::inside: strokeInside(painter, rect, look.cornerRadius, stroke->width, color); break;
            case StrokePlacement::centered:
                strokeCentered(painter, rect, look.cornerRadius, stroke->width, color);
                break;
        }
    }
}

// Changes the painter's transform for everything drawn afterwards; wrap the call in save/restore
// to undo it.
void scaleAbout(QPainter& painter, const QRectF& rect, double factor) {
    QPointF centre = rect.center();
    painter.translate(centre);
    painter.scale(factor, factor);
    painter.translate(-centre);
}

QColor mixColors(const QColor& a, const QColor& b, double t) {
    // t at or below 0, and NaN, return `a` untouched; t of 1 or more returns `b`.
    if (!(t > 0)) return a;
    if (t >= 1) return b;
    auto channel = [t](double x, double y) { return x + (y - x) * t; };
    double alpha = channel(a.alphaF(), b.alphaF());
    // Both ends fully transparent would divide by zero, so the result is transparent black.
    if (alpha <= 0) return QColor::fromRgbF(0, 0, 0, 0);
    // Channels are mixed premultiplied and divided by the mixed alpha: opaque red towards
    // transparent blue at t = 0.5 gives alpha 0.5, red (1 − 0.5)/0.5 = 1 and blue 0/0.5 = 0, so no
    // blue leaks in.
    double r = channel(a.redF() * a.alphaF(), b.redF() * b.alphaF()) / alpha;
    double g = channel(a.greenF() * a.alphaF(), b.greenF() * b.alphaF()) / alpha;
    double bl = channel(a.blueF() * a.alphaF(), b.blueF() * b.alphaF()) / alpha;
    return QColor::fromRgbF(float(r), float(g), float(bl), float(alpha));
}

}  // namespace componentkit
