#pragma once

// Top-level widgets made as panels. They keep no state of their own: a restyle can turn any
// window into either kind later (WindowRestyle.h).
//
//   auto* hud = new FloatingPanel({100, 100, 320, 200}, 0, windows);

#include "ComponentKit/Windows/WindowModifiers.h"

#include <QWidget>

namespace componentkit {

// A tool window that stays on top, shows without activating, and takes keys but never
// becomes the main window. `contentRect` is in bottom-left screen coordinates.
class FloatingPanel final : public QWidget {
    Q_OBJECT

public:
    FloatingPanel(Rect contentRect, StyleMask mask, WindowLocator& windows, QWidget* parent = nullptr);
};

// A panel that becomes key and main, and keeps the mask it is given.
class FocusablePanel final : public QWidget {
    Q_OBJECT

public:
    FocusablePanel(Rect contentRect, StyleMask mask, WindowLocator& windows, QWidget* parent = nullptr);
};

}  // namespace componentkit
