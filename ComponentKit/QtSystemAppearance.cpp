/*
 * Reads the colour scheme, the accent and the reduced-motion setting from Qt and from desktop
 * config files, and caches them. They are read again when the application gets a palette or theme
 * change event, or, on Qt 6.5 and later, when the style hints report a new scheme. Observers are
 * notified only when a fresh value differs from the cache.
 */
#include "ComponentKit/QtSystemAppearance.h"

#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QSettings>
#include <QStandardPaths>
#include <QStyleHints>

namespace componentkit {

namespace {

platform::ColorScheme readScheme() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // On Qt 6.5 and later the style hints decide, unless they report Unknown, which falls through
    // to the palette test below.
    switch (QGuiApplication::styleHints()->colorScheme()) {
        case Qt::ColorScheme::Dark: return platform::ColorScheme::dark;
        case Qt::ColorScheme::Light: return platform::ColorScheme::light;
        case Qt::ColorScheme::Unknown: break;
    }
#endif
    QColor window = QGuiApplication::palette().color(QPalette::Window);
    // A window lightness below 0.5 means dark: a window of rgb(40, 40, 43) gives dark, and one of
    // (246, 246, 247) gives light.
    return window.lightnessF() < 0.5 ? platform::ColorScheme::dark : platform::ColorScheme::light;
}

platform::RgbColor readAccent() {
    QColor highlight = QGuiApplication::palette().color(QPalette::Highlight);
    if (!highlight.isValid()) return platform::SystemAppearance::kDefaultAccent;
    return {highlight.redF(), highlight.greenF(), highlight.blueF()};
}

// GTK desktops keep "gtk-enable-animations" in settings.ini, KDE an animation speed factor
// in kdeglobals; either may switch animations off.
bool readReduceMotion() {
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // GTK 4 is tried before GTK 3. A value of "false" or "0" in either file turns motion off, and
    // any other value moves on to the next source.
    for (const char* gtk : {"gtk-4.0/settings.ini", "gtk-3.0/settings.ini"}) {
        QSettings settings(QDir(config).filePath(QString::fromLatin1(gtk)), QSettings::IniFormat);
        QVariant enabled = settings.value(QStringLiteral("Settings/gtk-enable-animations"));
        if (enabled.isValid()) {
            QString text = enabled.toString().trimmed().toLower();
            if (text == QLatin1String("false") || text == QLatin1String("0")) return true;
        }
    }
    QSettings kde(QDir(config).filePath(QStringLiteral("kdeglobals")), QSettings::IniFormat);
    QVariant factor = kde.value(QStringLiteral("KDE/AnimationDurationFactor"));
    // Only an explicit factor of zero counts; a missing key or any non-zero factor leaves motion
    // on.
    return factor.isValid() && factor.toDouble() == 0.0;
}

}  // namespace

QtSystemAppearance::QtSystemAppearance(QObject* parent) : QObject(parent) {
    scheme_ = readScheme();
    accent_ = readAccent();
    reduceMotion_ = readReduceMotion();
    if (auto* app = QGuiApplication::instance()) app->installEventFilter(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this, [this] { reload(); });
#endif
}

void QtSystemAppearance::reload() {
    auto scheme = readScheme();
    auto accent = readAccent();
    bool reduce = readReduceMotion();
    // Unchanged values return early, so repeated palette or theme events send no extra
    // notifications.
    if (scheme == scheme_ && accent == accent_ && reduce == reduceMotion_) return;
    scheme_ = scheme;
    accent_ = accent;
    reduceMotion_ = reduce;
    notifyObservers();
}

bool QtSystemAppearance::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees every object's events, but only events sent to the application object itself
    // lead to a reload.
    bool appEvent = watched == QGuiApplication::instance();
    if (appEvent && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange)) {
        reload();
    }
    // Returning false lets every event continue to its target.
    return false;
}

}  // namespace componentkit
