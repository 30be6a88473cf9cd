/*
 * Tests for settings themes: the three built-in themes, the theme that widgets read from the
 * environment, the mapping between theme types and raw strings, and the ThemeManager's change
 * signals. Themes are values compared with ==, so each test builds an expected theme and checks
 * equality or single fields. The manager tests check the order of notifications, with
 * objectWillChange coming before currentThemeChanged.
 */
#include "ComponentKit/Environment.h"
#include "SettingsKitUI/SettingsTheme.h"
#include "SettingsKitUI/SettingsThemeManager.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <string>
#include <vector>

using namespace settingskitui;
using componentkit::Environment;

TEST(SettingsTheme, WidgetsReadMetallicUnlessASubtreeWritesAnotherTheme) {
    QWidget root;
    auto* plain = new QWidget(&root);
    auto* darkBranch = new QWidget(&root);
    auto* insideDark = new QWidget(new QWidget(darkBranch));
    // Only darkBranch's subtree gets the dark theme. insideDark is a grandchild, so it finds the
    // write through an intermediate widget that writes nothing.
    applySettingsTheme(darkBranch, SettingsTheme::dark());

    // plain has no write above it, so it reads the key's default, which is metallic.
    const SettingsTheme outside = Environment::read(plain, SettingsThemeKey);
    EXPECT_EQ(outside, SettingsTheme::metallic());
    EXPECT_EQ(outside.cornerRadius, 6);
    EXPECT_EQ(outside.borderWidth, 1);
    EXPECT_EQ(outside.spacing, 16);
    EXPECT_EQ(outside.padding, 12);

    const SettingsTheme inside = Environment::read(insideDark, SettingsThemeKey);
    EXPECT_EQ(inside, SettingsTheme::dark());
    EXPECT_EQ(inside.cornerRadius, 10);
    EXPECT_EQ(inside.borderWidth, 0.8);
    // The write is scoped to darkBranch's subtree; the root above it still reads the default.
    EXPECT_EQ(Environment::read(&root, SettingsThemeKey), SettingsTheme::metallic());
}

TEST(SettingsTheme, BuiltInThemesDifferWhereTheTableSaysTheyDo) {
    const SettingsTheme metallic = SettingsTheme::metallic();
    const SettingsTheme light = SettingsTheme::light();
    const SettingsTheme dark = SettingsTheme::dark();
    // Metallic and Light share every font and number.
    SettingsTheme lightWithMetallicColours = light;
    lightWithMetallicColours.primaryBackground = metallic.primaryBackground;
    lightWithMetallicColours.secondaryBackground = metallic.secondaryBackground;
    lightWithMetallicColours.primaryText = metallic.primaryText;
    lightWithMetallicColours.secondaryText = metallic.secondaryText;
    lightWithMetallicColours.accentColor = metallic.accentColor;
    lightWithMetallicColours.borderColor = metallic.borderColor;
    lightWithMetallicColours.errorColor = metallic.errorColor;
    EXPECT_EQ(lightWithMetallicColours, metallic);

    // Light's colours are the system's and follow the scheme.
    using S = ThemeColor::System;
    EXPECT_EQ(light.primaryBackground.system, S::controlBackground);
    // A system colour resolves to different values in the light and dark schemes.
    EXPECT_NE(light.primaryBackground.resolve(platform::ColorScheme::light),
              light.primaryBackground.resolve(platform::ColorScheme::dark));
    EXPECT_EQ(light.accentColor.resolve(platform::ColorScheme::dark), componentkit::Color::accent());
    // A fixed colour is itself in either scheme.
    EXPECT_EQ(metallic.accentColor.resolve(platform::ColorScheme::light), componentkit::Color::rgb(0.3, 0.85, 0.4));

    EXPECT_EQ(dark.titleFont, componentkit::Font::system(11, componentkit::FontWeight::semibold));
    EXPECT_EQ(dark.accentColor.fixed, componentkit::Color::rgb(0, 0.5, 1));
    EXPECT_EQ((std::vector<double>{dark.animationDuration, dark.springResponse, dark.springDamping}),
              (std::vector<double>{0.25, 0.35, 0.8}));
}

TEST(ThemeType, RawValuesAreExactAndCaseSensitive) {
    struct Case {
        const char* text;
        std::optional<ThemeType> type;
    };
    // Matching is exact. Any change of case, a leading or trailing space, a prefix or the empty
    // string all give nullopt.
    const Case cases[] = {
        {"Metallic", ThemeType::metallic}, {"Light", ThemeType::light}, {"Dark", ThemeType::dark},
        {"dark", std::nullopt},            {"DARK", std::nullopt},      {" Dark", std::nullopt},
        {"Dark ", std::nullopt},           {"", std::nullopt},          {"Metal", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(themeTypeFromRawValue(c.text), c.type);
    }
    std::vector<std::string> names;
    // kAllThemeTypes gives Metallic, Light and Dark in that order. Each raw value doubles as the
    // display name and parses back to its own type.
    for (ThemeType type : kAllThemeTypes) {
        names.emplace_back(rawValue(type));
        EXPECT_EQ(displayName(type), rawValue(type));
        EXPECT_EQ(themeTypeFromRawValue(rawValue(type)), type);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Metallic", "Light", "Dark"}));
    EXPECT_EQ(createTheme(ThemeType::light), SettingsTheme::light());
}

TEST(ThemeManager, EveryAssignmentNotifiesOnceBeforeStoring) {
    SettingsTheme custom = SettingsTheme::dark();
    custom.cornerRadius = 3;
    custom.accentColor = ThemeColor::of(componentkit::Color::rgb(0.5, 0.1, 0.9));

    struct Case {
        const char* name;
        std::function<void(ThemeManager&)> assign;
        SettingsTheme expected;
    };
    const std::vector<Case> cases = {
        {"setTheme(light)", [](ThemeManager& m) { m.setTheme(ThemeType::light); }, SettingsTheme::light()},
        {"setTheme(custom)", [&](ThemeManager& m) { m.setTheme(custom); }, custom},
        {"direct assignment", [&](ThemeManager& m) { m.setCurrentTheme(custom); }, custom},
        {"the same theme again", [](ThemeManager& m) { m.setTheme(ThemeType::metallic); }, SettingsTheme::metallic()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThemeManager manager;
        // Every case starts from a fresh manager, whose theme is metallic.
        ASSERT_EQ(manager.currentTheme(), SettingsTheme::metallic());
        std::vector<std::string> events;
        // The handler reads currentTheme while the signal is being delivered. It sees metallic,
        // the old value, only if the notice is sent before the new theme is stored.
        QObject::connect(&manager, &ThemeManager::objectWillChange, [&] {
            // The notice comes before the store.
            events.push_back(manager.currentTheme() == SettingsTheme::metallic() ? "will change (old value)" : "will change");
        });
        QObject::connect(&manager, &ThemeManager::currentThemeChanged,
                         [&](const SettingsTheme& theme) { events.push_back(theme == c.expected ? "value" : "wrong value"); });
        c.assign(manager);
        EXPECT_EQ(events, (std::vector<std::string>{"will change (old value)", "value"}));
        EXPECT_EQ(manager.currentTheme(), c.expected);
        // Assigning the same value a second time emits both signals again, so the event count goes
        // from 2 to 4; equal values are not filtered out.
        c.assign(manager);
        EXPECT_EQ(events.size(), 4u) << "an equal assignment announces itself again";
    }
}
