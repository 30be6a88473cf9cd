/*
 * Tracks whether a control's focus came from the keyboard and strokes a two-line ring (accent plus
 * a thin contrasting halo inside it). The control can draw the ring in its own paint code, or a
 * transparent child overlay can draw it above the control's children. FocusRing filters the
 * control's events: focus changes set fromKeyboard_ and repaint, and resizes and added children
 * keep the overlay covering the control and on top.
 */
#include "ComponentKit/Accessibility/FocusRing.h"

#include "ComponentKit/Painting.h"

#include <QFocusEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace componentkit {

namespace {

// Strong enough to find at a glance on a tinted selection, light enough not to read as one.
constexpr double kRingOpacity = 0.8;
// The ring's width in pixels; focusRingLook sets the halo inside it to 1.
constexpr double kRingWidth = 2;

bool isKeyboardReason(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

// Lies over the whole control, takes no input, and only paints the ring.
class RingOverlay final : public QWidget {
public:
    RingOverlay(QWidget* control, const FocusRing* ring, std::function<double()> radius)
        : QWidget(control), ring_(ring), radius_(std::move(radius)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        // Covers the control now; FocusRing::eventFilter follows later resizes.
        setGeometry(control->rect());
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // FocusRing::paint checks isVisible itself, so a shown overlay paints nothing once focus
        // is gone.
        ring_->paint(painter, QRectF(rect()), radius_());
    }

private:
    const FocusRing* ring_;
    std::function<double()> radius_;
};

}  // namespace

FocusRingLook focusRingLook(const Color& tint, platform::ColorScheme scheme) {
    Color halo = scheme == platform::ColorScheme::dark ? Color::black(0.6) : Color::white(0.9);
    return {tint.opacity(kRingOpacity), kRingWidth, halo, 1};
}

void paintFocusRing(QPainter& painter, const QRectF& rect, double radius, const FocusRingLook& look,
                    const ColorContext& colors) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Resets any opacity the caller set, so the ring's own colours decide how strong it looks.
    painter.setOpacity(1);
    strokeInside(painter, rect, radius, look.width, toQColor(look.color, colors));
    QRectF inner = rect.adjusted(look.width, look.width, -look.width, -look.width);
    // The halo follows the ring's inner edge: a radius of 6 with width 2 gives a halo radius of 4,
    // clamped at 0 for small corners.
    strokeInside(painter, inner, std::max(0.0, radius - look.width), look.haloWidth, toQColor(look.halo, colors));
    painter.restore();
}

FocusRing::FocusRing(QWidget* control) : QObject(control), control_(control), env_(new EnvReader(control)) {
    control->installEventFilter(this);
}

bool FocusRing::isVisible() const { return fromKeyboard_ && control_->hasFocus(); }

void FocusRing::paint(QPainter& painter, const QRectF& rect, double radius) const {
    if (!isVisible()) return;
    ColorContext colors = ColorContext::read(*env_);
    // The system's accent, not the control's tint: a control tinted white still shows its ring.
    paintFocusRing(painter, rect, radius, focusRingLook(Color::accent(), colors.scheme), colors);
}

void FocusRing::drawAboveChildren(std::function<double()> radius) {
    // Replaces any earlier overlay; the QPointer is null if the control has already deleted it.
    delete overlay_;
    overlay_ = new RingOverlay(control_, this, std::move(radius));
    overlay_->setVisible(isVisible());
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == control_ && overlay_) {
        switch (event->type()) {
            case QEvent::Resize: overlay_->setGeometry(control_->rect()); break;
            // A child added after the overlay would stack above it, so the overlay is raised
            // again.
            case QEvent::ChildAdded: overlay_->raise(); break;
            default: break;
        }
    }
    if (watched == control_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Focus handed back by a window switch or a closing popup leaves the ring as it was.
        auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (event->type() == QEvent::FocusIn && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason) {
            // A mouse or other focus reason clears the flag, so the ring stays hidden after a
            // click.
            fromKeyboard_ = isKeyboardReason(reason);
        }
        control_->update();
        if (overlay_) {
            overlay_->setVisible(isVisible());
            overlay_->raise();
            overlay_->update();
        }
    }
    // Only observes: the control still gets every event.
    return false;
}

}  // namespace componentkit
