#pragma once

// A pop-up menu with an edge that reads against whatever lies beneath it: the desktop may draw
// no shadow (no compositor), and a dark menu over a dark card has no edge of its own. The menu
// tells its scheme by its palette's window colour, which the scheme follower or its owner sets.
//
//   auto* menu = new FramedMenu(anchor);

#include "ComponentKit/Color.h"
#include "Platform/SystemAppearance.h"

#include <QMenu>

namespace componentkit {

// The edge's colour: 3:1 or more against the menu and against every surface of the scheme.
Color menuFrameColor(platform::ColorScheme scheme);

class FramedMenu final : public QMenu {
public:
    // Entries drawn by widgets of their own sit inside the edge, not over it.
    explicit FramedMenu(QWidget* parent = nullptr) : QMenu(parent) { setContentsMargins(1, 1, 1, 1); }

    platform::ColorScheme scheme() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace componentkit
