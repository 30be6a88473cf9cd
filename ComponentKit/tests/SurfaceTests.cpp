/*
 * Checks how surface styling comes from environment tokens. Bordered, filled and shadowed looks
 * are pure functions of SurfaceTokens plus caller overrides. The components proxy wraps a widget
 * in a frame that recomputes its look from the environment of wherever it is parented. tokensUnder
 * reads tokens from an EnvChain of writes, so each case states only what it overrides.
 */
#include "ComponentKit/Surfaces/ComponentsProxy.h"
#include "ComponentKit/TokenWrites.h"

#include <gtest/gtest.h>

#include <QLabel>

using namespace componentkit;

namespace {

// Resolves every token key through the chain; an empty chain yields the default tokens used as the
// baseline below.
SurfaceTokens tokensUnder(const EnvChain& writes) {
    return SurfaceTokens::read([&](const auto& key) { return writes.read(key); });
}

// Returns -1 when there is no style, so a missing fill fails a near-comparison against any real
// opacity, including 0.
double opacityOf(const std::optional<SurfaceStyle>& style) { return style ? style->effectiveOpacity() : -1; }

}  // namespace

TEST(Surface, BorderFollowsTheTokensAndFadesACallersColour) {
    const Color red = Color::rgb(1, 0, 0);
    SurfaceTokens defaults = tokensUnder({});
    EXPECT_EQ(borderedLook(defaults, std::nullopt, std::nullopt),
              (BorderLook{10, StrokeLook{Color::primary().opacity(0.08), 0.8, StrokePlacement::inside}}));
    // A caller's colour is faded to the border opacity token, 0.08 by default, rather than drawn
    // as given; with the token written as 1.0 the colour comes through unchanged.
    EXPECT_EQ(borderedLook(defaults, red, std::nullopt)->stroke.color, red.opacity(0.08));
    EXPECT_EQ(borderedLook(tokensUnder(EnvChain().write(env::borderOpacity, 1.0)), red, std::nullopt)->stroke.color, red);
    EXPECT_EQ(borderedLook(defaults, red, 4.0)->stroke.width, 4);
    // isBordered false drops the border entirely, even when a caller colour and width are
    // supplied.
    EXPECT_EQ(borderedLook(tokensUnder(EnvChain().write(env::isBordered, false)), red, 4.0), std::nullopt);
}

TEST(Surface, FillTableAtTheDefaultAndTheSettingsFillOpacity) {
    struct Row {
        const char* name;
        EnvChain writes;
        double rest, hovered, pressed;
    };
    // In every row hovered is twice rest and pressed is 3.6 times rest. The settings preset scales
    // all three by 0.7, e.g. 0.05 to 0.035 and 0.18 to 0.126.
    const Row rows[] = {
        {"defaults", EnvChain(), 0.05, 0.10, 0.18},
        {"settings preset", writes::componentPreset(ComponentPreset::settings), 0.035, 0.07, 0.126},
        {"no fill", EnvChain().write(env::fillOpacity, 0.0), 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SurfaceTokens t = tokensUnder(row.writes);
        FillStyles styles = FillStyles::fromFillOpacity(t.fillOpacity);
        EXPECT_NEAR(opacityOf(filledLook(t.hasBackground, styles, false, false)), row.rest, 1e-12);
        EXPECT_NEAR(opacityOf(filledLook(t.hasBackground, styles, true, false)), row.hovered, 1e-12);
        EXPECT_NEAR(opacityOf(filledLook(t.hasBackground, styles, true, true)), row.pressed, 1e-12);
        // Pressed wins over hover: a press without hover still gives the pressed opacity.
        EXPECT_NEAR(opacityOf(filledLook(t.hasBackground, styles, false, true)), row.pressed, 1e-12);
    }
    // A caller's style at fixed opacities, whatever fillOpacity holds; materials keep theirs beside.
    FillStyles blue = FillStyles::fromStyle(Color::systemBlue());
    EXPECT_EQ(blue.fill, SurfaceStyle(Color::systemBlue().opacity(0.15)));
    EXPECT_EQ(blue.hovering, SurfaceStyle(Color::systemBlue().opacity(0.25)));
    EXPECT_EQ(blue.pressed, SurfaceStyle(Color::systemBlue().opacity(0.4)));
    // For a material the style stays the material itself, and only the opacity carries the state,
    // here 0.4 when pressed.
    FillStyles glassy = FillStyles::fromStyle(Material::thin);
    EXPECT_EQ(glassy.pressed.style(), ShapeStyle(Material::thin));
    EXPECT_DOUBLE_EQ(glassy.pressed.effectiveOpacity(), 0.4);
    // With hasBackground false there is no fill, whatever the state or caller style.
    EXPECT_EQ(filledLook(false, blue, true, true), std::nullopt);
}

TEST(Surface, ShadowIsTheCallersElseTheTokens) {
    SurfaceTokens defaults = tokensUnder({});
    EXPECT_EQ(shadowLook(defaults, std::nullopt), Shadow::medium());
    SurfaceTokens settings = tokensUnder(writes::componentPreset(ComponentPreset::settings));
    EXPECT_EQ(shadowLook(settings, std::nullopt), Shadow::none());
    EXPECT_EQ(shadowLook(settings, Shadow::small()), Shadow::small());
}

TEST(Surface, ProxyOperationsWrapTheContentInItsOwnFrame) {
    QWidget root;
    auto* label = new QLabel(QStringLiteral("content"));
    label->setFixedSize(120, 40);
    auto* filled = components(label).filled(false, false);
    auto* bordered = components(filled).bordered(Color::rgb(1, 0, 0), std::nullopt);
    auto* shadowed = components(bordered).shadowed(Shadow::small());
    shadowed->setParent(&root);
    shadowed->adjustSize();
    // Each wrapper sizes to its content, so three nested frames still report the label's 120 by
    // 40.
    EXPECT_EQ(shadowed->size(), QSize(120, 40));
    EXPECT_EQ(filled->content(), label);
    EXPECT_EQ(bordered->content(), filled);
    EXPECT_EQ(shadowed->look(), Shadow::small());

    filled->setPressed(true);
    EXPECT_NEAR(opacityOf(filled->look()), 0.18, 1e-12);
    // The wrappers read the environment from their ancestors, so a write on root after
    // construction changes the very next look they return.
    EnvScope::on(&root).write(env::hasBackground, false);
    EXPECT_EQ(filled->look(), std::nullopt);
    EnvScope::on(&root).write(env::isBordered, false);
    EXPECT_EQ(bordered->look(), std::nullopt);
}
