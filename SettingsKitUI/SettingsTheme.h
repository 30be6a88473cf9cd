#pragma once

// The settings library's own small theme, apart from the design tokens: colours, fonts,
// metrics and motion values of settings views. Three built-in themes exist; a theme travels
// down the widget tree as the token `settingsTheme` (default Metallic), written for a subtree
// with settingsThemeWrites() or applySettingsTheme(). Nothing stores a chosen theme: every
// process starts with Metallic.
//
//   applySettingsTheme(settingsRoot, SettingsTheme::metallic());
//   const SettingsTheme theme = env_(SettingsThemeKey);

#include "ComponentKit/Color.h"
#include "ComponentKit/EnvChain.h"
#include "ComponentKit/Font.h"
#include "Platform/SystemAppearance.h"

#include <array>
#include <optional>
#include <string_view>

class QWidget;

namespace settingskitui {

// A theme colour: a fixed colour, or one of the platform's named system colours, which
// resolves with the colour scheme when painted.
struct ThemeColor {
    enum class System { none, controlBackground, windowBackground, label, secondaryLabel, controlAccent, separator, red };

    System system = System::none;
    componentkit::Color fixed;

    static constexpr ThemeColor of(componentkit::Color color) { return {System::none, color}; }
    static constexpr ThemeColor named(System system) { return {system, {}}; }

    // The colour to paint in `scheme`; a fixed colour is itself in every scheme.
    componentkit::Color resolve(platform::ColorScheme scheme) const;

    friend constexpr bool operator==(const ThemeColor&, const ThemeColor&) = default;
};

struct SettingsTheme {
    ThemeColor primaryBackground;
    ThemeColor secondaryBackground;
    ThemeColor primaryText;
    ThemeColor secondaryText;
    ThemeColor accentColor;
    ThemeColor borderColor;
    ThemeColor errorColor;
    componentkit::Font titleFont;
    componentkit::Font bodyFont;
    componentkit::Font captionFont;
    componentkit::Font monoFont;
    double cornerRadius = 0;
    double borderWidth = 0;
    double spacing = 0;
    double padding = 0;
    double animationDuration = 0;  // seconds
    double springResponse = 0;     // seconds
    double springDamping = 0;

    static constexpr SettingsTheme metallic();
    static constexpr SettingsTheme light();
    static constexpr SettingsTheme dark();

    // Field by field; the environment needs it to tell a changed write from an equal one.
    friend constexpr bool operator==(const SettingsTheme&, const SettingsTheme&) = default;
};

namespace detail {

using componentkit::Color;
using componentkit::Font;
using componentkit::FontDesign;
using componentkit::FontWeight;

// Metallic and Light share every font and number; only their colours differ.
constexpr SettingsTheme sharedMetrics(ThemeColor primaryBackground, ThemeColor secondaryBackground,
                                      ThemeColor primaryText, ThemeColor secondaryText, ThemeColor accent,
                                      ThemeColor border, ThemeColor error) {
    return {primaryBackground,
            secondaryBackground,
            primaryText,
            secondaryText,
            accent,
            border,
            error,
            Font::system(13, FontWeight::medium),
            Font::system(12, FontWeight::regular),
            Font::system(11, FontWeight::regular),
            Font::system(13, FontWeight::medium, FontDesign::monospaced),
            6,
            1,
            16,
            12,
            0.2,
            0.3,
            0.7};
}

}  // namespace detail

constexpr SettingsTheme SettingsTheme::metallic() {
    using componentkit::Color;
    return detail::sharedMetrics(ThemeColor::of(Color::white(0.05)), ThemeColor::of(Color::clear()),
                                 ThemeColor::of(Color::white()), ThemeColor::of(Color::white(0.5)),
                                 ThemeColor::of(Color::rgb(0.3, 0.85, 0.4)), ThemeColor::of(Color::white(0.1)),
                                 ThemeColor::of(Color::rgb(0.9, 0.3, 0.3)));
}

constexpr SettingsTheme SettingsTheme::light() {
    using S = ThemeColor::System;
    return detail::sharedMetrics(ThemeColor::named(S::controlBackground), ThemeColor::named(S::windowBackground),
                                 ThemeColor::named(S::label), ThemeColor::named(S::secondaryLabel),
                                 ThemeColor::named(S::controlAccent), ThemeColor::named(S::separator),
                                 ThemeColor::named(S::red));
}

constexpr SettingsTheme SettingsTheme::dark() {
    using namespace detail;
    return {ThemeColor::of(Color::white(0.035)),
            ThemeColor::of(Color::rgb(0.1, 0.1, 0.1)),
            ThemeColor::of(Color::white()),
            ThemeColor::of(Color::white(0.62)),
            ThemeColor::of(Color::rgb(0, 0.5, 1)),
            ThemeColor::of(Color::white(0.08)),
            ThemeColor::of(Color::rgb(1, 0.4, 0.4)),
            Font::system(11, FontWeight::semibold),
            Font::system(12, FontWeight::regular),
            Font::system(11, FontWeight::regular),
            Font::system(13, FontWeight::medium, FontDesign::monospaced),
            10,
            0.8,
            16,
            12,
            0.25,
            0.35,
            0.8};
}

// The built-in themes by name.
enum class ThemeType { metallic, light, dark };

inline constexpr std::array<ThemeType, 3> kAllThemeTypes{ThemeType::metallic, ThemeType::light, ThemeType::dark};

// "Metallic", "Light" or "Dark"; the display name is the same text.
std::string_view rawValue(ThemeType type);
inline std::string_view displayName(ThemeType type) { return rawValue(type); }
// The case whose raw value is exactly `text`, compared case-sensitively; nothing otherwise.
std::optional<ThemeType> themeTypeFromRawValue(std::string_view text);
SettingsTheme createTheme(ThemeType type);

// The token of the settings theme; Metallic where nothing above writes one.
inline constexpr componentkit::EnvKey<SettingsTheme> SettingsThemeKey{"settingsTheme", SettingsTheme::metallic()};

componentkit::EnvChain settingsThemeWrites(const SettingsTheme& theme);

// Writes `theme` for `widget` and everything inside it; nothing else about the widget changes.
void applySettingsTheme(QWidget* widget, const SettingsTheme& theme);

}  // namespace settingskitui
