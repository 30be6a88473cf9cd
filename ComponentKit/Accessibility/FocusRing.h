#pragma once

// The keyboard focus ring every self-drawn control shares: shown only while the control holds
// focus that the keyboard gave it (Tab, Backtab, a shortcut), never after a click, and drawn in
// the system's accent colour just inside the control's edge so that no neighbour covers it.
//
//   FocusRing* ring = new FocusRing(this);   // in the constructor
//   if (ring->isVisible()) ring->paint(painter, QRectF(rect()), cornerRadius);

#include "ComponentKit/Color.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Painting.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>

class QPainter;
class QWidget;

namespace componentkit {

struct FocusRingLook {
    Color color;
    double width = 2;
    // A thin line just inside the ring, so that it stands out on a fill of its own colour too.
    Color halo;
    double haloWidth = 1;
    friend bool operator==(const FocusRingLook&, const FocusRingLook&) = default;
};
// The ring in a control whose tint is `tint`, in the scheme `scheme`.
FocusRingLook focusRingLook(const Color& tint, platform::ColorScheme scheme);

// Strokes the ring inside `rect`, following a corner radius of `radius`.
void paintFocusRing(QPainter& painter, const QRectF& rect, double radius, const FocusRingLook& look,
                    const ColorContext& colors);

class FocusRing final : public QObject {
    Q_OBJECT

public:
    // Watches `control`'s focus changes and repaints it when the ring comes or goes.
    explicit FocusRing(QWidget* control);

    // The control has focus and the keyboard gave it.
    bool isVisible() const;
    // Paints the ring, when visible.
    void paint(QPainter& painter, const QRectF& rect, double radius) const;
    // For a control built of child widgets: the ring is drawn round the whole control, above
    // the children, with the corner radius `radius` gives at the time.
    void drawAboveChildren(std::function<double()> radius);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* control_;
    EnvReader* env_;
    bool fromKeyboard_ = false;
    QPointer<QWidget> overlay_;
};

}  // namespace componentkit
