/*
 * Builds the two panel kinds as Qt widgets, one a Tool window and one a plain Window. Each takes
 * its geometry from the content rect, then passes the window that WindowLocator finds for it to
 * its initializer.
 */
#include "ComponentKit/Windows/Panels.h"

#include "ComponentKit/Windows/QtWindowSystem.h"

namespace componentkit {

FloatingPanel::FloatingPanel(Rect contentRect, StyleMask mask, WindowLocator& windows, QWidget* parent)
    : QWidget(parent, Qt::Tool) {
    setGeometry(toQtRect(contentRect));
    initializeFloatingPanel(*windows.windowFor(this), mask);
}

FocusablePanel::FocusablePanel(Rect contentRect, StyleMask mask, WindowLocator& windows, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setGeometry(toQtRect(contentRect));
    initializeFocusablePanel(*windows.windowFor(this), mask);
}

}  // namespace componentkit
