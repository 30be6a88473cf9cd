/*
 * Tests for the settings building blocks: rows, groups, dividers, value labels and status badges.
 * Most tests build the widget inside a FormWindow whose root carries either no token writes or the
 * settings preset, then activate it and compare the widget's computed look against expected token
 * values. The rows and groups are also checked for what they write into their content's
 * environment, so that nested controls see the same height and divider rules.
 */
#include "ComponentKit/Environment.h"
#include "ComponentKit/Forms/ControlSection.h"
#include "ComponentKit/TokenWrites.h"
#include "ComponentKit/Tokens.h"
#include "ComponentKit/tests/ControlFormsTesting.h"
#include "SettingsKitUI/SettingsDivider.h"
#include "SettingsKitUI/SettingsGroup.h"
#include "SettingsKitUI/SettingsRow.h"
#include "SettingsKitUI/SettingsStatusBadge.h"
#include "SettingsKitUI/SettingsValueLabel.h"

#include <gtest/gtest.h>

#include <QLabel>

using namespace componentkit;
using namespace settingskitui;
using componentkit::testing::FormWindow;

namespace {

// Returns an unparented widget of fixed size, so the layouts under test get a hint that cannot
// vary; it is handed to a row, section or window, which takes it in.
QWidget* control(int width = 40, int height = 16) {
    auto* widget = new QWidget;
    widget->setFixedSize(width, height);
    return widget;
}

// The presets the rows meet: bare tokens, and the settings preset every window applies.
struct Preset {
    const char* name;
    EnvChain writes;
};
// An empty EnvChain writes nothing, so the first preset leaves every token at its default; the
// second applies the settings component preset.
std::vector<Preset> presets() {
    return {{"default tokens", EnvChain()}, {"settings preset", writes::componentPreset(ComponentPreset::settings)}};
}

}  // namespace

TEST(SettingsRow, SetsItsMinimumHeightFromWhetherItHasASubtitle) {
    struct Case {
        const char* name;
        std::optional<QString> subtitle;
        double height;
    };
    for (const Preset& preset : presets()) {
        // std::nullopt and an empty QString are different cases: an empty subtitle still counts as
        // a subtitle and gives 32, the same as real text, while only nullopt gives 24.
        for (const Case& c : {Case{"no subtitle", std::nullopt, 24}, Case{"empty subtitle", QString(), 32},
                              Case{"subtitle", QStringLiteral("Shown below the title"), 32}}) {
            SCOPED_TRACE(std::string(preset.name) + ", " + c.name);
            FormWindow window;
            // The preset is appended at the root before the row is added, so the row and its
            // nested content inherit it as ancestors' tokens.
            EnvScope::on(&window.root).append(preset.writes);
            // A row inside the content, as a control that reads the token would.
            auto* nested = new VerticalSettingsRow(QStringLiteral("Nested"), std::nullopt, control());
            auto* row = window.add(new SettingsRow(QStringLiteral("Title"), c.subtitle, Qt::Horizontal, nested));
            window.root.resize(320, 300);
            window.activate();
            // The row's look and the minControlHeight it writes into its content must agree, so a
            // nested control sizes itself like the row around it.
            EXPECT_EQ(row->row()->look().minimumHeight, c.height);
            EXPECT_EQ(Environment::read(nested->content(), env::minControlHeight), c.height);
            // Checked only without a subtitle: the row widget's own minimum height then matches
            // the 24 from its look.
            if (!c.subtitle) { EXPECT_EQ(row->row()->minimumHeight(), 24); }
        }
    }
}

TEST(SettingsRow, AVerticalRowTakesTheHeightOfItsSurroundingsAndStacksItsContent) {
    FormWindow window;
    // The root writes 40. The vertical row's content must still read 40, which shows that this row
    // passes the surrounding value through instead of writing its own.
    EnvScope::on(&window.root).write(env::minControlHeight, 40.0);
    auto* inner = control(60, 20);
    auto* row = window.add(new VerticalSettingsRow(QStringLiteral("Notes"), QStringLiteral("Free text"), inner));
    window.root.resize(320, 300);
    window.activate();
    EXPECT_EQ(Environment::read(inner, env::minControlHeight), 40.0);
    EXPECT_EQ(row->row()->axis(), Qt::Vertical);
    // Content is stacked under the label: its top, mapped into the row, lies below the label's
    // bottom edge.
    EXPECT_GT(inner->mapTo(row, QPoint(0, 0)).y(), row->row()->label()->geometry().bottom());
}

TEST(SettingsGroup, ShowsNoAutomaticDividersAndPassesThatToNestedSections) {
    for (const Preset& preset : presets()) {
        SCOPED_TRACE(preset.name);
        FormWindow window;
        EnvScope::on(&window.root).append(preset.writes);
        auto* nested = new ControlSection(std::nullopt, std::nullopt);
        nested->addWidget(control());
        nested->addWidget(control());
        auto* ownDividers = new ControlSection(std::nullopt, std::nullopt);
        // This section writes hasDividers itself, on its own scope inside the group, so its write
        // is closer than anything the group writes.
        EnvScope::on(ownDividers).write(env::hasDividers, true);
        ownDividers->addWidget(control());
        ownDividers->addWidget(control());
        auto* group = window.add(new SettingsGroup(
            QStringLiteral("General"), std::nullopt,
            {new SettingsRow(QStringLiteral("One"), std::nullopt, Qt::Horizontal, control()),
             new SettingsRow(QStringLiteral("Two"), std::nullopt, Qt::Horizontal, control()), nested, ownDividers}));
        // Beside it, the same section without the group does place dividers.
        auto* plain = window.add(new ControlSection(std::nullopt, std::nullopt));
        plain->addWidget(control());
        plain->addWidget(control());
        window.activate();
        // Only the section that asked for dividers and the one outside the group get one divider,
        // between their two controls. Neither the group nor the section nested in it gets any.
        EXPECT_TRUE(group->section()->dividerGeometries().empty());
        EXPECT_TRUE(nested->dividerGeometries().empty());
        EXPECT_EQ(ownDividers->dividerGeometries().size(), 1u);
        EXPECT_EQ(plain->dividerGeometries().size(), 1u);
        // The two rows and the two sections each count as one content widget of the group's
        // section.
        EXPECT_EQ(group->section()->contentWidgets().size(), 4u);
    }
}

TEST(SettingsGroup, TheSubtitleIsTheFooterAndNoSubtitleIsNoFooter) {
    SettingsGroup without(QStringLiteral("Permissions"), std::nullopt, {});
    EXPECT_EQ(without.section()->footerLabel(), nullptr);
    SettingsGroup with(QStringLiteral("Permissions"), QStringLiteral("Both are needed to remap keys."), {});
    auto* footer = qobject_cast<QLabel*>(with.section()->footerLabel());
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->text(), QStringLiteral("Both are needed to remap keys."));
    // The title shows upper-cased, "Permissions" becoming "PERMISSIONS", while the footer keeps
    // the subtitle as given.
    EXPECT_EQ(qobject_cast<QLabel*>(with.section()->titleLabel())->text(), QStringLiteral("PERMISSIONS"));
}

TEST(SettingsDivider, IsABorderWideLineInsetByThePaddingTokens) {
    struct Case {
        const char* name;
        EnvChain writes;
        SettingsDividerLook look;
        double height;
        int hintHeight;
    };
    // The look fields are opacity colour, border width, horizontal padding and divider padding.
    // Height is the border width plus twice the divider padding: 0.8 + 2 × 14 = 28.8, and 2 + 2 ×
    // 5 = 12. The integer size hint is 29 for 28.8.
    const std::vector<Case> cases = {
        {"default tokens", EnvChain(), {Color::primary().opacity(0.08), 0.8, 12, 14}, 28.8, 29},
        {"settings preset", writes::componentPreset(ComponentPreset::settings), {Color::primary().opacity(0.08), 0.8, 12, 14},
         28.8, 29},
        {"own tokens",
         EnvChain().write(env::borderOpacity, 0.2).write(env::borderWidth, 2.0).write(env::horizontalPadding, 20.0).write(
             env::dividerPadding, 5.0),
         {Color::primary().opacity(0.2), 2, 20, 5}, 12, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormWindow window;
        EnvScope::on(&window.root).append(c.writes);
        auto* divider = window.add(new SettingsDivider);
        EXPECT_EQ(divider->look(), c.look);
        EXPECT_DOUBLE_EQ(divider->look().height(), c.height);
        EXPECT_EQ(divider->sizeHint().height(), c.hintHeight);
    }
}

TEST(SettingsValueLabel, UsesTheLabelSizeOnOneLineAndEndsInAnEllipsisWhenNarrow) {
    struct Case {
        const char* name;
        TypographyScale scale;
        double size;
    };
    // The value font follows the typography scale written at the root: 12 for standard, 11 for
    // compact and 14 for relaxed, always regular weight.
    for (const Case& c : {Case{"standard", TypographyScale::standard(), 12}, Case{"compact", TypographyScale::compact(), 11},
                          Case{"relaxed", TypographyScale::relaxed(), 14}}) {
        SCOPED_TRACE(c.name);
        QWidget root;
        EnvScope::on(&root).write(env::typography, c.scale);
        auto* label = new SettingsValueLabel("3 apps excluded", &root);
        const SettingsValueLabelLook look = label->look();
        EXPECT_EQ(look.text.font, Font::system(c.size, FontWeight::regular));
        EXPECT_EQ(look.text.color, Color::secondary());
        EXPECT_TRUE(look.monospacedDigits);
    }
    QWidget root;
    auto* label = new SettingsValueLabel("All applications except Terminal and Xcode", &root);
    // At its size hint the full string fits and is shown unchanged.
    label->resize(label->sizeHint());
    EXPECT_EQ(label->shownText(), QStringLiteral("All applications except Terminal and Xcode"));
    label->resize(80, label->sizeHint().height());
    // At 80 px the text is cut and ends in U+2026, the horizontal ellipsis.
    EXPECT_TRUE(label->shownText().endsWith(QChar(0x2026)));
    // A zero minimum width lets layouts shrink the label as far as they like, relying on the
    // ellipsis.
    EXPECT_EQ(label->minimumSizeHint().width(), 0);
    // An empty string shows as an empty QString, not as an ellipsis.
    EXPECT_EQ(SettingsValueLabel("", &root).shownText(), QString());
}

TEST(SettingsStatusBadge, IsTheComponentBadgeWithoutASymbol) {
    struct Case {
        const char* name;
        EnvChain writes;
        double fill;
    };
    // The capsule fill alpha depends on the tokens: 0.15 by default and 0.105 under the settings
    // preset. The stroke alpha of 0.24 is the same in both.
    for (const Case& c : {Case{"default tokens", EnvChain(), 0.15},
                          Case{"settings preset", writes::componentPreset(ComponentPreset::settings), 0.105}}) {
        SCOPED_TRACE(c.name);
        QWidget root;
        EnvScope::on(&root).append(c.writes);
        auto* badge = new SettingsStatusBadge("Granted", SemanticPalette::successGreen(), &root);
        const StatusBadgeLook look = badge->badge()->look();
        EXPECT_FALSE(look.symbol.has_value());
        EXPECT_EQ(look.label.text, "Granted");
        EXPECT_EQ(look.capsule.fill->color()->green(), SemanticPalette::successGreen().green());
        EXPECT_DOUBLE_EQ(look.capsule.fill->color()->alpha(), c.fill);
        EXPECT_DOUBLE_EQ(look.capsule.stroke->color.alpha(), 0.24);
        // The wrapper adds no size of its own and reports its inner badge's size hint.
        EXPECT_EQ(badge->sizeHint(), badge->badge()->sizeHint());
    }
}
