#include "ComponentKit/AppTheme.h"
#include "ComponentKit/BranchHost.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/TokenWrites.h"
#include "TokenProbes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <algorithm>

using namespace componentkit;
using componentkit::testing::ChainSource;

namespace {

// The tables as the design system states them, innermost write first.
EnvChain expectedPreset(ComponentPreset preset) {
    using namespace env;
    EnvChain c;
    switch (preset) {
        case ComponentPreset::settings:
            return c.write(isBordered, true).write(sectionLayout, SectionLayout::stacked).write(minControlHeight, 32.0)
                .write(horizontalPadding, 12.0).write(controlSpacing, 12.0).write(sectionPadding, 12.0)
                .write(fillOpacity, 0.035).write(hasDividers, true).write(shadow, Shadow::none());
        case ComponentPreset::card:
            return c.write(hasBackground, true).write(shadow, Shadow::medium()).write(cornerRadius, 12.0)
                .write(sectionPadding, 12.0).write(isBordered, true);
        case ComponentPreset::sidebar:
            return c.write(isBordered, false).write(hasDividers, true).write(composeStyle, ComposeStyle::inlineStyle)
                .write(shadow, Shadow::none());
        case ComponentPreset::minimal:
            return c.write(isBordered, false).write(hasBackground, false).write(shadow, Shadow::none())
                .write(hasDividers, false);
        case ComponentPreset::glass:
            return c.write(hasBackground, true).write(sectionMaterial, std::optional(Material::ultraThin))
                .write(cornerRadius, 12.0).write(sectionPadding, 12.0).write(isBordered, true)
                .write(borderOpacity, 0.15).write(shadow, Shadow::medium()).write(fillOpacity, 0.035);
        case ComponentPreset::hud:
            return c.write(cornerRadius, 22.0).write(isBordered, true).write(borderOpacity, 0.15)
                .write(shadow, Shadow::medium()).write(fillOpacity, 0.02).write(composeStyle, ComposeStyle::inlineStyle)
                .write(hasDividers, false);
        case ComponentPreset::dense:
            return c.write(isBordered, false).write(hasDividers, true).write(shadow, Shadow::none())
                .write(minControlHeight, 24.0).write(horizontalPadding, 8.0).write(controlSpacing, 8.0)
                .write(sectionPadding, 4.0).write(fillOpacity, 0.035).write(spacing, SpacingScale::compact())
                .write(typography, TypographyScale::compact());
    }
    return c;
}

EnvChain expectedPersonality(ComponentPersonality personality, double corner, double inner) {
    return EnvChain()
        .write(env::cornerRadius, corner)
        .write(env::inlineCornerRadius, inner)
        .write(env::componentPersonality, personality);
}

// Every token that `chain` does not name reads what lies outside it.
void expectPassThrough(const EnvChain& chain) {
    const EnvChain outside = componentkit::testing::sentinelChain();
    const ChainSource outer(outside);
    const ChainSource content(chain, outer);
    auto names = chain.keyNames();
    for (const auto& probe : componentkit::testing::allTokenProbes()) {
        if (std::find(names.begin(), names.end(), probe.name) != names.end()) continue;
        EXPECT_TRUE(probe.readsSentinel(content)) << probe.name;
    }
}

// Content with state of its own, to see whether it survives a switch.
class Counter final : public QWidget {
public:
    int clicks = 0;
};

void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

TEST(ComponentPreset, EachPresetWritesExactlyItsTableAndPassesTheRestThrough) {
    for (ComponentPreset preset : allCases<ComponentPreset>()) {
        SCOPED_TRACE(std::string(caseName(preset)));
        EXPECT_TRUE(writes::componentPreset(preset) == expectedPreset(preset));
        expectPassThrough(writes::componentPreset(preset));
    }
}

TEST(ComponentPersonality, EachPersonalityWritesItsRadiiThenItself) {
    EXPECT_TRUE(writes::componentPersonality(ComponentPersonality::rounded) ==
                expectedPersonality(ComponentPersonality::rounded, 12, 6));
    EXPECT_TRUE(writes::componentPersonality(ComponentPersonality::sharp) ==
                expectedPersonality(ComponentPersonality::sharp, 6, 3));
    EXPECT_TRUE(writes::componentPersonality(ComponentPersonality::pill) ==
                expectedPersonality(ComponentPersonality::pill, 100, 100));
    for (ComponentPersonality personality : allCases<ComponentPersonality>()) expectPassThrough(writes::componentPersonality(personality));

    // Nothing applied: the default personality, and the default radius rather than rounded's 12.
    EXPECT_EQ(EnvChain().read(env::componentPersonality), ComponentPersonality::rounded);
    EXPECT_EQ(EnvChain().read(env::cornerRadius), 10);
}

TEST(ComponentPreset, NestedPresetsAndPersonalitiesCombineByNearness) {
    EnvChain cardInGlass = writes::componentPreset(ComponentPreset::card).then(writes::componentPreset(ComponentPreset::glass));
    EXPECT_EQ(cardInGlass.read(env::sectionPadding), 12);
    EXPECT_EQ(cardInGlass.read(env::shadow), Shadow::medium());
    EXPECT_EQ(cardInGlass.read(env::sectionMaterial), Material::ultraThin);
    EXPECT_EQ(cardInGlass.read(env::borderOpacity), 0.15);
    EXPECT_EQ(cardInGlass.read(env::fillOpacity), 0.035);

    EnvChain pillOutsideHud = writes::componentPreset(ComponentPreset::hud).then(writes::componentPersonality(ComponentPersonality::pill));
    EXPECT_EQ(pillOutsideHud.read(env::cornerRadius), 22);
    EXPECT_EQ(pillOutsideHud.read(env::inlineCornerRadius), 100);
    EXPECT_EQ(pillOutsideHud.read(env::componentPersonality), ComponentPersonality::pill);
    EnvChain pillInsideHud = writes::componentPersonality(ComponentPersonality::pill).then(writes::componentPreset(ComponentPreset::hud));
    EXPECT_EQ(pillInsideHud.read(env::cornerRadius), 100);

    EnvChain minimal = writes::componentPreset(ComponentPreset::minimal);
    EXPECT_FALSE(minimal.read(env::isBordered) || minimal.read(env::hasBackground) || minimal.read(env::hasDividers));
    EXPECT_EQ(minimal.read(env::minControlHeight), 32);
}

TEST(BranchHost, SwitchingThePresetRebuildsTheContentAndTheSameCaseKeepsIt) {
    int built = 0;
    BranchHost host([&built](int) {
        ++built;
        return new Counter;
    });
    selectPreset(host, ComponentPreset::settings);
    auto* first = static_cast<Counter*>(host.content());
    first->clicks = 3;
    selectPreset(host, ComponentPreset::settings);
    EXPECT_EQ(host.content(), first);
    EXPECT_EQ(built, 1);

    QPointer<QWidget> old = first;
    selectPreset(host, ComponentPreset::dense);
    auto* second = static_cast<Counter*>(host.content());
    EXPECT_EQ(built, 2);
    EXPECT_EQ(second->clicks, 0);
    EXPECT_EQ(Environment::read(second, env::minControlHeight), 24);
    flushDeletes();
    EXPECT_TRUE(old.isNull());

    selectPreset(host, ComponentPreset::settings);
    EXPECT_EQ(built, 3);
    EXPECT_EQ(Environment::read(host.content(), env::minControlHeight), 32);
}

TEST(BranchHost, AThemeRebuildsOnlyWhenItsPresetChanges) {
    int built = 0;
    BranchHost host([&built](int) {
        ++built;
        return new Counter;
    });
    selectTheme(host, AppTheme::standard());
    QWidget* first = host.content();
    selectTheme(host, AppTheme::light());  // same preset, other palette and shadows
    EXPECT_EQ(host.content(), first);
    EXPECT_EQ(Environment::read(first, env::semanticPalette), SemanticPalette::light());
    selectTheme(host, AppTheme::comfortable());  // the card preset
    EXPECT_NE(host.content(), first);
    EXPECT_EQ(built, 2);
    EXPECT_EQ(Environment::read(host.content(), env::cornerRadius), 12);
    flushDeletes();
}

TEST(BranchHost, BranchesOfAConditionBuildTheirOwnContent) {
    BranchHost host([](int branch) {
        auto* content = new Counter;
        content->clicks = branch * 10;
        return content;
    });
    host.select(1, EnvChain());
    EXPECT_EQ(static_cast<Counter*>(host.content())->clicks, 10);
    host.select(0, EnvChain());
    EXPECT_EQ(static_cast<Counter*>(host.content())->clicks, 0);
    flushDeletes();
}
