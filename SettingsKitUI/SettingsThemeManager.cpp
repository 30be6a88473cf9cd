/*
 * Holds the current theme; objectWillChange fires before the store, so listeners still read the
 * old theme.
 */
#include "SettingsKitUI/SettingsThemeManager.h"

namespace settingskitui {

ThemeManager::ThemeManager(QObject* parent) : QObject(parent) {}

void ThemeManager::setCurrentTheme(const SettingsTheme& theme) {
    emit objectWillChange();
    currentTheme_ = theme;
    emit currentThemeChanged(currentTheme_);
}

}  // namespace settingskitui
