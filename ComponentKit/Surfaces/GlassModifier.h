#pragma once

// A glass surface behind the content, in a rounded-rectangle, rectangle or capsule outline.
// A system whose desktop draws glass gets the platform glass (drawn here as a translucent
// regular material); others the composed imitation: a dark base, the vibrancy material, a faint
// tint of the caller's colour and a white hairline inside the outline. The SystemVersion written
// in `env::systemVersion` says which; without one the imitation is drawn.
//
// GlassBackground is the same imitation as a stand-alone background for any outline, with a
// stronger optional wash.

#include "ComponentKit/Surfaces/SurfaceModifier.h"
#include "ComponentKit/Surfaces/VibrancyView.h"
#include "ComponentKit/Tokens.h"
#include "Platform/SystemVersion.h"

#include <QPainterPath>

#include <optional>
#include <vector>

namespace componentkit {

namespace env {
inline constexpr EnvKey<const platform::SystemVersion*> systemVersion{"systemVersion", nullptr};
}  // namespace env

struct GlassShape {
    enum class Kind { roundedRect, rectangle, capsule };
    Kind kind = Kind::rectangle;
    double radius = 0;  // rounded rectangles only

    static constexpr GlassShape roundedRect(double radius) { return {Kind::roundedRect, radius}; }
    // A rounded rectangle given with unequal corner sizes takes the width on both axes.
    static constexpr GlassShape roundedRect(double cornerWidth, double /*cornerHeight*/) {
        return {Kind::roundedRect, cornerWidth};
    }
    static constexpr GlassShape rectangle() { return {Kind::rectangle, 0}; }
    static constexpr GlassShape capsule() { return {Kind::capsule, 0}; }

    QPainterPath path(const QRectF& rect) const;

    friend constexpr bool operator==(const GlassShape&, const GlassShape&) = default;
};

// One layer of a glass surface, back to front.
struct GlassLayer {
    enum class Kind { fill, vibrancy, hairline, platformGlass };
    Kind kind = Kind::fill;
    Color color;                                              // fill and hairline
    double width = 0;                                         // hairline, just inside the outline
    VibrancyMaterial material = VibrancyMaterial::hudWindow;  // vibrancy
    VibrancyBlending blending = VibrancyBlending::behindWindow;
    VibrancyState state = VibrancyState::active;
    friend bool operator==(const GlassLayer&, const GlassLayer&) = default;
};

struct GlassLook {
    GlassShape outline;
    std::vector<GlassLayer> layers;
    friend bool operator==(const GlassLook&, const GlassLook&) = default;
};

// The imitation's near-black blue-grey base.
inline constexpr Color kGlassFallbackBaseColor = Color::rgb(0.06, 0.07, 0.09, 1.0);

// `platformGlass`: the running system's desktop draws glass itself. The platform glass
// ignores `material` and `baseColor`, and draws a rectangle in its default shape, a capsule.
GlassLook glassLook(GlassShape shape, VibrancyMaterial material, const Color& baseColor, bool platformGlass);
GlassLook glassBackgroundLook(GlassShape shape, const std::optional<Color>& baseColor, VibrancyMaterial material,
                              VibrancyBlending blending);

void paintGlass(QPainter& painter, const QRectF& rect, const GlassLook& look, const QWidget* window,
                const ColorContext& colors);

class GlassModifier final : public SurfaceModifier {
    Q_OBJECT

public:
    // `prominent` is kept for callers; neither rendering reads it yet.
    GlassModifier(QWidget* content, GlassShape shape, VibrancyMaterial material, Color baseColor, bool prominent,
                  QWidget* parent = nullptr);

    GlassLook look();
    bool isProminent() const { return prominent_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    EnvReader env_;
    GlassShape shape_;
    VibrancyMaterial material_;
    Color baseColor_;
    bool prominent_;
};

class GlassBackground final : public QWidget {
    Q_OBJECT

public:
    GlassBackground(GlassShape shape, std::optional<Color> baseColor, VibrancyMaterial material,
                    VibrancyBlending blending, QWidget* parent = nullptr);

    GlassLook look() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    GlassShape shape_;
    std::optional<Color> baseColor_;
    VibrancyMaterial material_;
    VibrancyBlending blending_;
};

}  // namespace componentkit
