#pragma once

// The current settings theme, which the theme rows change. Every assignment announces itself,
// even of an equal theme: objectWillChange() first, then the new value is stored, then
// currentThemeChanged() carries it. The manager writes no environment value; a host that
// wants views to follow it applies currentTheme() with applySettingsTheme(). Nothing is
// persisted, so a new manager starts at Metallic.

#include "SettingsKitUI/SettingsTheme.h"

#include <QObject>

namespace settingskitui {

class ThemeManager final : public QObject {
    Q_OBJECT

public:
    explicit ThemeManager(QObject* parent = nullptr);

    const SettingsTheme& currentTheme() const { return currentTheme_; }
    void setCurrentTheme(const SettingsTheme& theme);

    void setTheme(const SettingsTheme& theme) { setCurrentTheme(theme); }
    void setTheme(ThemeType type) { setCurrentTheme(createTheme(type)); }

signals:
    void objectWillChange();
    void currentThemeChanged(const settingskitui::SettingsTheme& theme);

private:
    SettingsTheme currentTheme_ = SettingsTheme::metallic();
};

}  // namespace settingskitui
