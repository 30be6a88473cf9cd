/*
 * Tests how component presets and personalities write environment tokens into an EnvChain, and how
 * chains joined with then() resolve a token. It also checks how BranchHost rebuilds its content
 * when the selected preset, theme or branch changes. Token tables compare each preset's reads with
 * expected values. expectPassThrough checks that tokens a chain does not name are left to whatever
 * chain lies outside it. The BranchHost tests count builder calls, and use a QPointer plus a
 * forced deferred-delete flush to show that replaced content is destroyed.
 */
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

// Every token that `chain` does not name reads what lies outside it.
void expectPassThrough(const EnvChain& chain) {
    // The sentinel chain sits outside the preset's chain, so a token that reads its sentinel value
    // passed through untouched.
    const EnvChain outside = componentkit::testing::sentinelChain();
    const ChainSource outer(outside);
    const ChainSource content(chain, outer);
    auto names = chain.keyNames();
    for (const auto& probe : componentkit::testing::allTokenProbes()) {
        // Tokens the chain names are skipped here, since the table checks their values instead.
        if (std::find(names.begin(), names.end(), probe.name) != names.end()) continue;
        EXPECT_TRUE(probe.readsSentinel(content)) << probe.name;
    }
}

// Content with state of its own, to see whether it survives a switch.
class Counter final : public QWidget {
public:
    // Set after building, so rebuilt content shows up as a Counter with zero clicks.
    int clicks = 0;
};

// Replaced content is freed by deferred deletion. Dispatching the posted DeferredDelete events
// here lets a QPointer to it become null within the test.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

// What a control inside each preset sees of the tokens that shape it; the defaults show
// through where a preset is silent.
TEST(ComponentPreset, EachPresetShapesItsControlsAndPassesTheRestThrough) {
    struct Row {
        ComponentPreset preset;
        bool bordered, background, dividers;
        double minHeight, padding, corner, fill, sectionPadding;
        Shadow shadow;
    };
    // A value equal to a default may be showing through rather than written. For example, a
    // 10-point corner matches the radius read with nothing applied further down.
    const Row rows[] = {
        {ComponentPreset::settings, true, true, true, 32, 12, 10, 0.035, 12, Shadow::none()},
        {ComponentPreset::card, true, true, true, 32, 12, 12, 0.05, 12, Shadow::medium()},
        {ComponentPreset::sidebar, false, true, true, 32, 12, 10, 0.05, 0, Shadow::none()},
        {ComponentPreset::minimal, false, false, false, 32, 12, 10, 0.05, 0, Shadow::none()},
        {ComponentPreset::glass, true, true, true, 32, 12, 12, 0.035, 12, Shadow::medium()},
        {ComponentPreset::hud, true, true, false, 32, 12, 22, 0.02, 0, Shadow::medium()},
        {ComponentPreset::dense, false, true, true, 24, 8, 10, 0.035, 4, Shadow::none()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(caseName(row.preset)));
        const EnvChain chain = writes::componentPreset(row.preset);
        EXPECT_EQ(chain.read(env::isBordered), row.bordered);
        EXPECT_EQ(chain.read(env::hasBackground), row.background);
        EXPECT_EQ(chain.read(env::hasDividers), row.dividers);
        EXPECT_EQ(chain.read(env::minControlHeight), row.minHeight);
        EXPECT_EQ(chain.read(env::horizontalPadding), row.padding);
        EXPECT_EQ(chain.read(env::cornerRadius), row.corner);
        EXPECT_EQ(chain.read(env::fillOpacity), row.fill);
        EXPECT_EQ(chain.read(env::sectionPadding), row.sectionPadding);
        EXPECT_TRUE(chain.read(env::shadow) == row.shadow);
        expectPassThrough(chain);
    }
    // These three tokens are checked only for the preset that gives each a value of its own.
    EXPECT_EQ(writes::componentPreset(ComponentPreset::glass).read(env::sectionMaterial), Material::ultraThin);
    EXPECT_EQ(writes::componentPreset(ComponentPreset::hud).read(env::composeStyle), ComposeStyle::inlineStyle);
    EXPECT_EQ(writes::componentPreset(ComponentPreset::dense).read(env::typography), TypographyScale::compact());
}

TEST(ComponentPersonality, EachPersonalitySetsBothRadiiAndNamesItself) {
    const struct {
        ComponentPersonality personality;
        double corner, inner;
    } rows[] = {{ComponentPersonality::rounded, 12, 6}, {ComponentPersonality::sharp, 6, 3}, {ComponentPersonality::pill, 100, 100}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(caseName(row.personality)));
        const EnvChain chain = writes::componentPersonality(row.personality);
        EXPECT_EQ(chain.read(env::cornerRadius), row.corner);
        EXPECT_EQ(chain.read(env::inlineCornerRadius), row.inner);
        EXPECT_EQ(chain.read(env::componentPersonality), row.personality);
        expectPassThrough(chain);
    }

    // Nothing applied: the default personality, and the default radius rather than rounded's 12.
    EXPECT_EQ(EnvChain().read(env::componentPersonality), ComponentPersonality::rounded);
    EXPECT_EQ(EnvChain().read(env::cornerRadius), 10);
}

TEST(ComponentPreset, NestedPresetsAndPersonalitiesCombineByNearness) {
    // In a.then(b) the first chain's writes win, and b shows through where a is silent.
    // fillOpacity reads glass's 0.035, not the 0.05 from the card row, so that 0.05 is not card's
    // own write. sectionMaterial likewise comes from glass.
    EnvChain cardInGlass = writes::componentPreset(ComponentPreset::card).then(writes::componentPreset(ComponentPreset::glass));
    EXPECT_EQ(cardInGlass.read(env::sectionPadding), 12);
    EXPECT_EQ(cardInGlass.read(env::shadow), Shadow::medium());
    EXPECT_EQ(cardInGlass.read(env::sectionMaterial), Material::ultraThin);
    EXPECT_EQ(cardInGlass.read(env::borderOpacity), 0.15);
    EXPECT_EQ(cardInGlass.read(env::fillOpacity), 0.035);

    // hud is the first chain, so its 22-point corner wins. The inline radius, which it leaves
    // alone, comes from pill's 100.
    EnvChain pillOutsideHud = writes::componentPreset(ComponentPreset::hud).then(writes::componentPersonality(ComponentPersonality::pill));
    EXPECT_EQ(pillOutsideHud.read(env::cornerRadius), 22);
    EXPECT_EQ(pillOutsideHud.read(env::inlineCornerRadius), 100);
    EXPECT_EQ(pillOutsideHud.read(env::componentPersonality), ComponentPersonality::pill);
    // With the order swapped, pill's 100 wins the corner radius.
    EnvChain pillInsideHud = writes::componentPersonality(ComponentPersonality::pill).then(writes::componentPreset(ComponentPreset::hud));
    EXPECT_EQ(pillInsideHud.read(env::cornerRadius), 100);

    EnvChain minimal = writes::componentPreset(ComponentPreset::minimal);
    EXPECT_FALSE(minimal.read(env::isBordered) || minimal.read(env::hasBackground) || minimal.read(env::hasDividers));
    // Minimal turns off all three flags but keeps the 32-point control height.
    EXPECT_EQ(minimal.read(env::minControlHeight), 32);
}

TEST(BranchHost, SwitchingThePresetRebuildsTheContentAndTheSameCaseKeepsIt) {
    int built = 0;
    // The builder receives the branch index and returns a new, unparented Counter. built counts
    // how often the host calls it.
    BranchHost host([&built](int) {
        ++built;
        return new Counter;
    });
    selectPreset(host, ComponentPreset::settings);
    auto* first = static_cast<Counter*>(host.content());
    first->clicks = 3;
    // Selecting the same preset again must neither call the builder nor reset the 3 clicks.
    selectPreset(host, ComponentPreset::settings);
    EXPECT_EQ(host.content(), first);
    EXPECT_EQ(built, 1);

    QPointer<QWidget> old = first;
    // A different preset builds fresh content, which reads the dense preset's 24-point height
    // through its environment.
    selectPreset(host, ComponentPreset::dense);
    auto* second = static_cast<Counter*>(host.content());
    EXPECT_EQ(built, 2);
    EXPECT_EQ(second->clicks, 0);
    EXPECT_EQ(Environment::read(second, env::minControlHeight), 24);
    flushDeletes();
    EXPECT_TRUE(old.isNull());

    // Going back to settings builds once more rather than restoring the first Counter, which has
    // already been deleted.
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
    // The preset stays the same, so the content stays too, and only the environment it reads
    // changes to the light palette.
    selectTheme(host, AppTheme::light());  // same preset, other palette and shadows
    EXPECT_EQ(host.content(), first);
    EXPECT_EQ(Environment::read(first, env::semanticPalette), SemanticPalette::light());
    // A theme with another preset rebuilds, and the new content reads 12, the card row's corner
    // radius.
    selectTheme(host, AppTheme::comfortable());  // the card preset
    EXPECT_NE(host.content(), first);
    EXPECT_EQ(built, 2);
    EXPECT_EQ(Environment::read(host.content(), env::cornerRadius), 12);
    flushDeletes();
}

TEST(BranchHost, BranchesOfAConditionBuildTheirOwnContent) {
    // Each branch's content carries its index times ten, so the clicks show which branch built
    // what is on display.
    BranchHost host([](int branch) {
        auto* content = new Counter;
        content->clicks = branch * 10;
        return content;
    });
    host.select(1, EnvChain());
    EXPECT_EQ(static_cast<Counter*>(host.content())->clicks, 10);
    // Switching back to branch 0 builds new content rather than reusing branch 1's.
    host.select(0, EnvChain());
    EXPECT_EQ(static_cast<Counter*>(host.content())->clicks, 0);
    flushDeletes();
}
