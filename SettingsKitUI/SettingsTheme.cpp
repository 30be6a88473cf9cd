/*
 * Resolves theme colours for a colour scheme, maps theme types to and from their raw names, and
 * builds the built-in themes. It writes a theme into the environment either as a chain of writes
 * or directly on a widget.
 */
#include "SettingsKitUI/SettingsTheme.h"

#include "ComponentKit/Environment.h"

namespace settingskitui {

using componentkit::Color;

Color ThemeColor::resolve(platform::ColorScheme scheme) const {
    const bool dark = scheme == platform::ColorScheme::dark;
    // Only the backgrounds, separator and red change with the scheme; label, secondary label and
    // accent map to the library's semantic colours in both.
    switch (system) {
        case System::none: return fixed;
        case System::controlBackground: return dark ? Color::grey(0.118) : Color::white();
        case System::windowBackground: return dark ? Color::grey(0.196) : Color::grey(0.925);
        case System::label: return Color::primary();
        case System::secondaryLabel: return Color::secondary();
        case System::controlAccent: return Color::accent();
        case System::separator: return dark ? Color::white(0.1) : Color::black(0.1);
        case System::red: return dark ? Color::rgb(1.0, 0.271, 0.227) : Color::systemRed();
    }
    return fixed;
}

std::string_view rawValue(ThemeType type) {
    switch (type) {
        case ThemeType::metallic: return "Metallic";
        case ThemeType::light: return "Light";
        case ThemeType::dark: return "Dark";
    }
    return {};
}

// A linear scan over the three types; empty or differently cased text yields nothing.
std::optional<ThemeType> themeTypeFromRawValue(std::string_view text) {
    for (ThemeType type : kAllThemeTypes) {
        if (rawValue(type) == text) return type;
    }
    return std::nullopt;
}

SettingsTheme createTheme(ThemeType type) {
    switch (type) {
        case ThemeType::metallic: return SettingsTheme::metallic();
        case ThemeType::light: return SettingsTheme::light();
        case ThemeType::dark: return SettingsTheme::dark();
    }
    return SettingsTheme::metallic();
}

// Returns the write as a chain for the caller to apply, whereas applySettingsTheme writes at once
// on the widget's scope.
componentkit::EnvChain settingsThemeWrites(const SettingsTheme& theme) {
    return componentkit::EnvChain().write(SettingsThemeKey, theme);
}

void applySettingsTheme(QWidget* widget, const SettingsTheme& theme) {
    componentkit::EnvScope::on(widget).write(SettingsThemeKey, theme);
}

}  // namespace settingskitui
