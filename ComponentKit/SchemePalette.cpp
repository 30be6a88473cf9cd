/*
 * Builds a full QPalette for a dark or light scheme and keeps every top-level widget on it.
 * WindowSchemeFollower gives the palette to all existing windows when it is constructed. It gives
 * it again whenever the appearance notifies its observers, and to each new window as it is
 * polished or shown, through an application-wide event filter. The destructor removes both the
 * observer and the filter. apply compares palettes before setting one, so repeated calls while the
 * scheme is unchanged cause no palette change.
 */
#include "ComponentKit/SchemePalette.h"

#include "ComponentKit/ColorUtilities.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace componentkit {

QPalette schemePalette(platform::ColorScheme scheme, platform::RgbColor accent) {
    const bool dark = scheme == platform::ColorScheme::dark;
    const QColor window = dark ? QColor(40, 40, 43) : QColor(246, 246, 247);
    const QColor base = dark ? QColor(30, 30, 32) : QColor(255, 255, 255);
    const QColor alternate = dark ? QColor(46, 46, 50) : QColor(240, 240, 242);
    const QColor text = dark ? QColor(235, 235, 240) : QColor(28, 28, 30);
    const QColor button = dark ? QColor(58, 58, 62) : QColor(236, 236, 238);
    const QColor disabled = dark ? QColor(125, 125, 130) : QColor(150, 150, 155);
    // A placeholder is read, unlike a disabled control's text: 4.5:1 on the field.
    const QColor placeholder = dark ? QColor(150, 150, 156) : QColor(112, 112, 117);
    // Selected text and entries are white on the accent: it darkens as much as 4.5:1 takes.
    const Color legible = legibleFill(Color::rgb(accent.red, accent.green, accent.blue), Color::white(), {});
    const QColor highlight = QColor::fromRgbF(float(legible.red()), float(legible.green()), float(legible.blue()));

    // Constructing from (button, window) lets Qt derive any role not set below; the loop then
    // overwrites the listed roles in all three groups.
    QPalette palette(button, window);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // The Disabled group differs only in its text roles and its highlight, which take the
        // disabled grey. The placeholder colour is the same in every group.
        const bool off = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, alternate);
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::ToolTipBase, base);
        palette.setColor(group, QPalette::ToolTipText, text);
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            palette.setColor(group, role, off ? disabled : text);
        }
        palette.setColor(group, QPalette::PlaceholderText, placeholder);
        palette.setColor(group, QPalette::BrightText, Qt::white);
        palette.setColor(group, QPalette::Highlight, off ? disabled : highlight);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        // Links use the darkened accent in every group, including Disabled.
        palette.setColor(group, QPalette::Link, highlight);
        palette.setColor(group, QPalette::Light, dark ? QColor(80, 80, 86) : Qt::white);
        palette.setColor(group, QPalette::Midlight, dark ? QColor(66, 66, 70) : QColor(226, 226, 228));
        palette.setColor(group, QPalette::Mid, dark ? QColor(52, 52, 56) : QColor(200, 200, 204));
        palette.setColor(group, QPalette::Dark, dark ? QColor(20, 20, 22) : QColor(160, 160, 164));
        palette.setColor(group, QPalette::Shadow, Qt::black);
    }
    return palette;
}

WindowSchemeFollower::WindowSchemeFollower(platform::SystemAppearance& appearance, QObject* parent)
    : QObject(parent), appearance_(appearance) {
    // The observer applies the palette to all top-level widgets again, because a change of scheme
    // or accent alters the palette of windows already shown.
    observer_ = appearance_.addObserver([this] {
        for (QWidget* window : QApplication::topLevelWidgets()) apply(window);
    });
    qApp->installEventFilter(this);
    for (QWidget* window : QApplication::topLevelWidgets()) apply(window);
}

WindowSchemeFollower::~WindowSchemeFollower() {
    appearance_.removeObserver(observer_);
    if (qApp) qApp->removeEventFilter(this);
}

QPalette WindowSchemeFollower::palette() const {
    return schemePalette(appearance_.colorScheme(), appearance_.accentColor());
}

void WindowSchemeFollower::apply(QWidget* window) const {
    const QPalette wanted = palette();
    // Skipping an equal palette avoids a palette-change event and a repaint each time the filter
    // fires for the same window.
    if (window->palette() != wanted) window->setPalette(wanted);
}

bool WindowSchemeFollower::eventFilter(QObject* watched, QEvent* event) {
    // Polish comes once, before a widget is first shown: every window, dialog and menu gets
    // the palette before it is drawn.
    if (event->type() == QEvent::Polish || event->type() == QEvent::Show) {
        // Only windows are given the palette; their child widgets take it from the window.
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow()) apply(widget);
    }
    return false;
}

}  // namespace componentkit
