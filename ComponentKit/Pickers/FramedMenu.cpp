/*
 * Draws a one-pixel edge over a QMenu once Qt has painted its contents, and takes the scheme for
 * the edge's shade from the palette's window lightness.
 */
#include "ComponentKit/Pickers/FramedMenu.h"

#include "ComponentKit/Painting.h"

#include <QPainter>

namespace componentkit {

Color menuFrameColor(platform::ColorScheme scheme) {
    return scheme == platform::ColorScheme::dark ? Color::grey(0.56) : Color::grey(0.5);
}

platform::ColorScheme FramedMenu::scheme() const {
    return palette().color(QPalette::Window).lightnessF() < 0.5 ? platform::ColorScheme::dark
                                                                : platform::ColorScheme::light;
}

void FramedMenu::paintEvent(QPaintEvent* event) {
    QMenu::paintEvent(event);
    QPainter painter(this);
    painter.setPen(toQColor(menuFrameColor(scheme()), ColorContext{scheme()}));
    // The rectangle shrinks by one on the right and bottom so that the outline's last row and
    // column stay inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace componentkit
