/*
 * Checks glassLook and glassBackgroundLook, which turn a shape, a material and a colour into a
 * GlassLook: an outline plus an ordered stack of layers. Without platform glass the imitation
 * stacks fill, vibrancy, tint and hairline layers with fixed constants. With it, a single
 * platformGlass layer replaces the stack, and a plain rectangle becomes the default capsule. A
 * glass surface built through components() chooses between the two from the system version in its
 * environment, and paintGlass keeps the hairline inside the edge. Version parsing and
 * vibrancyColor's opacity rule are checked alongside.
 */
#include "ComponentKit/Surfaces/ComponentsProxy.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QImage>
#include <QLabel>

using namespace componentkit;

namespace {

// Reduces a look to its layer kinds in order, so a whole stack compares in one expectation.
std::vector<GlassLayer::Kind> kinds(const GlassLook& look) {
    std::vector<GlassLayer::Kind> result;
    for (const GlassLayer& layer : look.layers) result.push_back(layer.kind);
    return result;
}

}  // namespace

TEST(Glass, TheImitationStacksItsLayersWithTheirConstants) {
    const Color blue = Color::rgb(0, 0, 1);
    // The final false asks for the imitation stack rather than platform glass.
    GlassLook look = glassLook(GlassShape::roundedRect(12), VibrancyMaterial::popover, blue, false);
    using K = GlassLayer::Kind;
    // ASSERT, because the lines below index layers 0 to 3 and a shorter stack would be read past
    // its end.
    ASSERT_EQ(kinds(look), (std::vector{K::fill, K::vibrancy, K::fill, K::hairline}));
    EXPECT_EQ(look.outline, GlassShape::roundedRect(12));
    // The base fill is a fixed dark colour at 0.35, whatever the base colour. Here it is blue, yet
    // the fill is not.
    EXPECT_EQ(look.layers[0].color, Color::rgb(0.06, 0.07, 0.09).opacity(0.35));
    EXPECT_EQ(look.layers[1].material, VibrancyMaterial::popover);
    EXPECT_EQ(look.layers[1].blending, VibrancyBlending::behindWindow);
    EXPECT_EQ(look.layers[1].state, VibrancyState::active);
    // The base colour appears only in the third layer, as a tint at 0.08 opacity.
    EXPECT_EQ(look.layers[2].color, blue.opacity(0.08));
    EXPECT_EQ(look.layers[3].color, Color::white(0.15));
    EXPECT_EQ(look.layers[3].width, 0.5);
    // A clear base colour leaves a clear tint: the other layers stay.
    EXPECT_EQ(glassLook(GlassShape::capsule(), VibrancyMaterial::menu, Color::clear(), false).layers[2].color.alpha(), 0);
    // Unequal corners take the width on both axes.
    EXPECT_EQ(GlassShape::roundedRect(8, 20), GlassShape::roundedRect(8));
}

TEST(Glass, OnlyADesktopThatDrawsGlassGetsThePlatformGlassWhichIgnoresMaterialAndColour) {
    // Both looks ask for platform glass. Their materials and colours differ, yet they compare
    // equal.
    GlassLook a = glassLook(GlassShape::rectangle(), VibrancyMaterial::popover, Color::rgb(1, 0, 0), true);
    GlassLook b = glassLook(GlassShape::rectangle(), VibrancyMaterial::sidebar, Color::rgb(0, 1, 0), true);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.outline, GlassShape::capsule());  // the default glass shape
    EXPECT_EQ(kinds(a), std::vector{GlassLayer::Kind::platformGlass});
    // rectangle() gave way to the capsule above, but an explicit roundedRect(0) keeps its outline.
    EXPECT_EQ(glassLook(GlassShape::roundedRect(0), VibrancyMaterial::menu, Color::clear(), true).outline,
              GlassShape::roundedRect(0));

    QWidget root;
    auto* content = new QLabel(QStringLiteral("glass"));
    content->setFixedSize(120, 40);
    // The label is wrapped in a GlassModifier. Parenting it to the root lets it read the root's
    // environment.
    GlassModifier* surface = components(content).glass(GlassShape::rectangle(), VibrancyMaterial::hudWindow,
                                                       Color::rgb(1, 0, 0), false);
    surface->setParent(&root);
    surface->adjustSize();
    // adjustSize settles on the content's fixed 120×40, with nothing added around it.
    EXPECT_EQ(surface->size(), QSize(120, 40));
    EXPECT_EQ(surface->look().outline, GlassShape::rectangle());  // no release known: the imitation
    // A release number says nothing of the desktop (a Linux kernel's 26 is no glass); only a
    // system that draws glass gets it.
    platform::SimulatedSystemVersion version({26, 0, 0});
    // The version is written after the surface was built. look() reads it on each call, so the
    // outline changes without rebuilding.
    EnvScope::on(&root).write(env::systemVersion, static_cast<const platform::SystemVersion*>(&version));
    EXPECT_EQ(surface->look().outline, GlassShape::rectangle());
    version.setPlatformGlass(true);
    EXPECT_EQ(surface->look().outline, GlassShape::capsule());
    // The host's own version reports no platform glass where these tests run.
    EXPECT_FALSE(platform::HostSystemVersion().hasPlatformGlass());
}

// The whole hairline falls inside the surface: stroked on the edge itself, its outer half would
// be clipped away. Drawn on a surface the size of the image, it leaves as much ink as on one
// with room around it.
TEST(Glass, TheHairlineIsDrawnWhollyInsideTheEdge) {
    // Sums the alpha of every pixel. With outsideOnly it sums only pixels whose centre lies
    // outside the surface rect, where any nonzero total means ink past the edge.
    auto ink = [](QSize canvas, QRectF surface, bool outsideOnly = false) {
        QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            GlassLook look{GlassShape::roundedRect(6), {GlassLayer{GlassLayer::Kind::hairline, Color::white(1), 0.5}}};
            // Only the single hairline layer is drawn, with a null fourth argument and a default
            // ColorContext.
            paintGlass(painter, surface, look, nullptr, ColorContext{});
        }
        long total = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!outsideOnly || !surface.contains(QPointF(x + 0.5, y + 0.5))) total += qAlpha(image.pixel(x, y));
        return total;
    };
    long flush = ink(QSize(40, 20), QRectF(0, 0, 40, 20));
    long roomy = ink(QSize(50, 30), QRectF(5, 5, 40, 20));
    // Within 2%: if half the stroke lay on the edge, the flush surface would lose it to clipping
    // and fall well short of the roomy one.
    EXPECT_NEAR(double(flush), double(roomy), double(roomy) * 0.02);
    EXPECT_EQ(ink(QSize(50, 30), QRectF(5, 5, 40, 20), true), 0);
}

TEST(Glass, BackgroundWashAndVibrancySettings) {
    // With no base colour there is no tint layer, so the stack has three layers.
    GlassLook plain = glassBackgroundLook(GlassShape::roundedRect(12), std::nullopt, VibrancyMaterial::sidebar,
                                          VibrancyBlending::withinWindow);
    using K = GlassLayer::Kind;
    EXPECT_EQ(kinds(plain), (std::vector{K::fill, K::vibrancy, K::hairline}));
    EXPECT_EQ(plain.layers[1].blending, VibrancyBlending::withinWindow);
    EXPECT_EQ(plain.layers[1].state, VibrancyState::active);
    GlassLook washed = glassBackgroundLook(GlassShape::capsule(), Color::rgb(1, 0, 0), VibrancyMaterial::sidebar,
                                           VibrancyBlending::behindWindow);
    EXPECT_EQ(kinds(washed), (std::vector{K::fill, K::vibrancy, K::fill, K::hairline}));
    // The background wash tints at 0.12, where glassLook's tint above is 0.08.
    EXPECT_EQ(washed.layers[2].color, Color::rgb(1, 0, 0).opacity(0.12));

    VibrancyView view(VibrancyMaterial::menu, VibrancyBlending::behindWindow, VibrancyState::inactive);
    view.setMaterial(VibrancyMaterial::sheet);
    EXPECT_EQ(view.material(), VibrancyMaterial::sheet);
    // The colour is opaque unless the second argument is true and the context blurs behind it.
    // Only the last of the three cases is translucent.
    EXPECT_EQ(vibrancyColor(VibrancyMaterial::sheet, false, {}).alphaF(), 1.0f);
    EXPECT_EQ(vibrancyColor(VibrancyMaterial::sheet, true, {}).alphaF(), 1.0f) << "opaque where nothing blurs";
    ColorContext blurred;
    blurred.blursBehind = true;
    EXPECT_LT(vibrancyColor(VibrancyMaterial::sheet, true, blurred).alphaF(), 1.0f);
}

TEST(Glass, SystemVersionParsing) {
    const struct {
        const char* text;
        platform::OperatingSystemVersion version;
    } cases[] = {
        {"6.1.0-18-amd64", {6, 1, 0}}, {"26.0", {26, 0, 0}}, {"5.15.153.1-microsoft-standard-WSL2", {5, 15, 153}},
        {"", {0, 0, 0}},               {"abc", {0, 0, 0}},   {"26.1.4", {26, 1, 4}},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::parseVersion(c.text), c.version) << c.text;
    // Versions compare part by part from the first. 26.0.1 passes on its last part, and 25.99
    // fails on 25 < 26 before its 99 is looked at.
    EXPECT_TRUE(platform::SimulatedSystemVersion({26, 0, 1}).isAtLeast({26, 0, 0}));
    EXPECT_FALSE(platform::SimulatedSystemVersion({25, 99, 0}).isAtLeast({26, 0, 0}));
}
