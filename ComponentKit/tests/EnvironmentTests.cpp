/*
 * Checks the widget environment. A bare widget reads every default. The nearest write up the
 * parent chain wins. Presets and themes layer beneath nearer writes, and an EnvChain puts its
 * first write innermost. An EnvReader is notified only when a value it has read actually changes,
 * including when it is reparented. Probe attaches such a reader to a widget and counts the
 * notifications. A last test checks boundedCornerRadius against token chains.
 */
#include "ComponentKit/AppTheme.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/TokenWrites.h"
#include "TokenProbes.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace componentkit;
using componentkit::testing::WidgetSource;

namespace {

// A reader that counts how often a change reached it. The widget owns the reader.
struct Probe {
    // The reader is created with new and handed to the widget. Probe keeps only a reference, and
    // the callback increments changes.
    explicit Probe(QWidget* widget) : reader(*new EnvReader(widget, [this] { ++changes; })) {}
    EnvReader& reader;
    int changes = 0;
};

}  // namespace

TEST(Environment, ABareWidgetReadsEveryDefault) {
    QWidget w;
    using namespace env;
    EXPECT_EQ(Environment::read(&w, motion), Animation::spring(0.22, 1.0));
    EXPECT_EQ(Environment::read(&w, motionFast), Animation::easeOut(0.1));
    EXPECT_EQ(Environment::read(&w, motionSpring), Animation::spring(0.25, 0.75));
    EXPECT_EQ(Environment::read(&w, motionUltraFast), Animation::spring(0.12, 0.9));
    EXPECT_EQ(Environment::read(&w, motionVeryFast), Animation::spring(0.15, 0.88));
    EXPECT_EQ(Environment::read(&w, motionSnappy), Animation::spring(0.22, 0.8));
    EXPECT_EQ(Environment::read(&w, motionInteractive), Animation::interactiveSpring(0.25, 0.8, 0.25));
    EXPECT_EQ(Environment::read(&w, tintColor), Color::accent());
    EXPECT_EQ(Environment::read(&w, borderOpacity), 0.08);
    EXPECT_EQ(Environment::read(&w, fillOpacity), 0.05);
    EXPECT_EQ(Environment::read(&w, pickerDisplayStyle), PickerDisplayStyle::segmented);
    EXPECT_EQ(Environment::read(&w, sectionLayout), SectionLayout::stacked);
    EXPECT_EQ(Environment::read(&w, sectionMaterial), std::nullopt);
    EXPECT_EQ(Environment::read(&w, sliderDisplayStyle), SliderDisplayStyle::modern);
    EXPECT_EQ(Environment::read(&w, composeStyle), ComposeStyle::regular);
    EXPECT_FALSE(Environment::read(&w, isButtonLoading));
    EXPECT_TRUE(Environment::read(&w, isBordered));
    EXPECT_TRUE(Environment::read(&w, hasBackground));
    EXPECT_TRUE(Environment::read(&w, hasDividers));
    EXPECT_EQ(Environment::read(&w, stepperDisplayStyle), StepperDisplayStyle::buttons);
    EXPECT_EQ(Environment::read(&w, componentPersonality), ComponentPersonality::rounded);

    // These are the double-valued defaults; key->name labels whichever one fails.
    const std::pair<const EnvKey<double>*, double> metrics[] = {
        {&cornerRadius, 10},      {&buttonCornerRadiusCap, 8},  {&borderWidth, 0.8},        {&controlPaddingH, 10},
        {&controlPaddingV, 6},    {&minControlHeight, 32},      {&horizontalPadding, 12},   {&controlSpacing, 12},
        {&dividerPadding, 14},    {&inlineCornerRadius, 6},     {&inlinePaddingH, 8},       {&inlinePaddingV, 4},
        {&iconSize, 16},          {&segmentCornerRadius, 4},    {&sectionPadding, 0},       {&trackHeight, 4},
        {&thumbHeight, 18},       {&stepperButtonSize, 18},     {&stepperRepeatDelay, 0.08}, {&stepperRepeatInterval, 0.1},
        {&pageMargin, 20}};
    // Each key's name is streamed into the failure message, so a mismatch shows which default was
    // wrong.
    for (const auto& [key, expected] : metrics) EXPECT_EQ(Environment::read(&w, *key), expected) << key->name;
    EXPECT_EQ(Environment::read(&w, cornerRadii), (CornerRadii{10, 10, 10, 10}));

    EXPECT_EQ(Environment::read(&w, spacing).md, 12);
    EXPECT_EQ(Environment::read(&w, typography).bodySize, 13);
    EXPECT_EQ(Environment::read(&w, typography).bodyWeight, FontWeight::regular);
    EXPECT_EQ(Environment::read(&w, motionScale), MotionScale::standardScale());
    EXPECT_EQ(Environment::read(&w, shadowScale), ShadowScale::standard());
    EXPECT_EQ(Environment::read(&w, shadow), Shadow::medium());
    EXPECT_EQ(Environment::read(&w, semanticPalette), SemanticPalette::dark());
    // This count changes whenever a token probe is added or removed.
    EXPECT_EQ(componentkit::testing::allTokenProbes().size(), 49u);
}

TEST(Environment, TheInnermostWriteWinsAtEveryDepth) {
    QWidget window;
    auto* outside = new QWidget(&window);
    // outer and outside are siblings. between and inner are children of outer, and deepest is a
    // child of inner.
    auto* outer = new QWidget(&window);
    auto* between = new QWidget(outer);
    auto* inner = new QWidget(outer);
    auto* deepest = new QWidget(inner);
    EnvScope::on(outer).write(env::cornerRadius, 12.0);
    EnvScope::on(inner).write(env::cornerRadius, 22.0);

    // outside has no write among its ancestors, so it reads the default of 10.
    EXPECT_EQ(Environment::read(outside, env::cornerRadius), 10);
    EXPECT_EQ(Environment::read(between, env::cornerRadius), 12);
    EXPECT_EQ(Environment::read(inner, env::cornerRadius), 22);
    EXPECT_EQ(Environment::read(deepest, env::cornerRadius), 22);
    // A radius write leaves the per-corner radii alone.
    EXPECT_EQ(Environment::read(deepest, env::cornerRadii), CornerRadii::uniform(10));
}

TEST(Environment, AWriteNearerThanAPresetWins) {
    QWidget window;
    auto* content = new QWidget(&window);
    // The preset is on the window and the direct write is on content. The write wins for
    // cornerRadius, while borderOpacity still comes from the hud preset as 0.15.
    EnvScope::on(&window).append(writes::componentPreset(ComponentPreset::hud));
    EnvScope::on(content).write(env::cornerRadius, 4.0);
    EXPECT_EQ(Environment::read(content, env::cornerRadius), 4);
    EXPECT_EQ(Environment::read(content, env::borderOpacity), 0.15);

    // The same within one chain: the first write is innermost.
    EnvChain chain = EnvChain().write(env::cornerRadius, 4.0).then(writes::componentPreset(ComponentPreset::hud));
    EXPECT_EQ(chain.read(env::cornerRadius), 4);
}

TEST(Environment, AThemesFiveWritesSitNearerTheContentThanItsPreset) {
    AppTheme theme = AppTheme::standard();
    // Even with the dense preset, spacing and typography read standard, which shows the theme's
    // own writes sit nearer. Meanwhile minControlHeight and isBordered differ from the bare
    // defaults of 32 and true.
    theme.preset = ComponentPreset::dense;
    QWidget root;
    auto* content = new QWidget(&root);
    EnvScope::on(&root).append(writes::appTheme(theme));
    EXPECT_EQ(Environment::read(content, env::spacing), SpacingScale::standard());
    EXPECT_EQ(Environment::read(content, env::typography), TypographyScale::standard());
    EXPECT_EQ(Environment::read(content, env::minControlHeight), 24);
    EXPECT_FALSE(Environment::read(content, env::isBordered));

    // A nearer write beats the theme's own.
    auto* nearer = new QWidget(content);
    // A density write on a nearer widget overrides the spacing that the theme gave.
    EnvScope::on(nearer).append(writes::density(DensityScale::relaxed));
    EXPECT_EQ(Environment::read(nearer, env::spacing), SpacingScale::relaxed());
}

TEST(Environment, StandardThemeReadings) {
    QWidget root;
    auto* content = new QWidget(&root);
    EnvScope::on(&root).append(writes::appTheme(AppTheme::standard()));
    EnvScope::on(&root).write(env::colorScheme, platform::ColorScheme::light);
    EXPECT_EQ(Environment::read(content, env::shadow), Shadow::none());
    EXPECT_EQ(Environment::read(content, env::shadowScale), ShadowScale::standard());
    EXPECT_EQ(Environment::read(content, env::semanticPalette), SemanticPalette::dark());
    // The standard theme reads no shadow and a fillOpacity of 0.035, where a bare widget reads
    // Shadow::medium() and 0.05.
    EXPECT_EQ(Environment::read(content, env::fillOpacity), 0.035);

    QWidget accessible;
    EnvScope::on(&accessible).append(writes::appTheme(AppTheme::accessible()));
    EXPECT_EQ(Environment::read(&accessible, env::motionScale), MotionScale::reduced());
    // The accessible theme reduces motionScale, yet motionFast still reads the bare default.
    EXPECT_EQ(Environment::read(&accessible, env::motionFast), Animation::easeOut(0.1));

    QWidget comfortable;
    EnvScope::on(&comfortable).append(writes::appTheme(AppTheme::comfortable()));
    EXPECT_EQ(Environment::read(&comfortable, env::cornerRadius), 12);
    EXPECT_EQ(Environment::read(&comfortable, env::shadow), Shadow::medium());
    EXPECT_EQ(Environment::read(&comfortable, env::spacing), SpacingScale::relaxed());
}

TEST(Environment, AProbeIsToldOfChangedValuesOnly) {
    QWidget root;
    auto* leaf = new QWidget(new QWidget(&root));
    Probe probe(leaf);
    // The read matters: a reader is only told about tokens it has already read.
    EXPECT_EQ(probe.reader(env::cornerRadius), 10);

    // Writing a value equal to the one already read, or writing a token that was never read,
    // notifies nobody.
    EnvScope::on(&root).write(env::cornerRadius, 10.0);  // equal to what it read
    EnvScope::on(&root).write(env::borderWidth, 2.0);    // a token it never read
    EXPECT_EQ(probe.changes, 0);

    EnvScope::on(&root).write(env::cornerRadius, 12.0);
    EXPECT_EQ(probe.changes, 1);
    EnvScope::on(&root).write(env::cornerRadius, 12.0);
    // Rewriting 12, or setting the chain to itself, leaves the value the same, so there is no
    // notification.
    EnvScope::on(&root).setChain(EnvScope::on(&root).chain());
    EXPECT_EQ(probe.changes, 1);
    EXPECT_EQ(probe.reader(env::cornerRadius), 12);

    // A nearer write hides the change further out.
    EnvScope::on(leaf).write(env::cornerRadius, 3.0);
    EXPECT_EQ(probe.changes, 2);
    EnvScope::on(&root).write(env::cornerRadius, 30.0);
    EXPECT_EQ(probe.changes, 2);
}

TEST(Environment, AReparentedReaderReadsItsNewSurroundings) {
    QWidget left;
    QWidget right;
    EnvScope::on(&left).write(env::cornerRadius, 12.0);
    EnvScope::on(&right).write(env::cornerRadius, 22.0);
    auto* container = new QWidget(&left);
    auto* leaf = new QWidget(container);
    Probe probe(leaf);
    EXPECT_EQ(probe.reader(env::cornerRadius), 12);

    // Reparenting makes the reader re-read its value: it was 12 and is now 22, so that counts as
    // one change.
    container->setParent(&right);
    EXPECT_EQ(probe.changes, 1);
    EXPECT_EQ(probe.reader(env::cornerRadius), 22);

    // With no parent the reader falls back to the default of 10. The container now has no owner,
    // so the test deletes it.
    container->setParent(nullptr);
    EXPECT_EQ(probe.changes, 2);
    EXPECT_EQ(probe.reader(env::cornerRadius), 10);
    delete container;
}

// Each case fits the smaller of radius and cap. A default radius of 10 against a cap of 8 gives 8,
// and 6 gives 6. With the cap raised to 20, the card preset's radius of 12 passes through.
TEST(Look, BoundedButtonCornerRadius) {
    struct Case {
        EnvChain writes;
        double radius;
    };
    const Case cases[] = {
        {EnvChain(), 8},
        {EnvChain().write(env::cornerRadius, 6.0), 6},
        {writes::componentPreset(ComponentPreset::card), 8},
        {EnvChain().write(env::buttonCornerRadiusCap, 20.0).then(writes::componentPreset(ComponentPreset::card)), 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(boundedCornerRadius(c.writes.read(env::cornerRadius), c.writes.read(env::buttonCornerRadiusCap)),
                  c.radius);
    }
}
