/*
 * Draws and drives a Boolean switch bound to a bool. controlToggleLook maps the tint, the value
 * and the enabled state to fixed platform sizes and colours. The widget keeps an Animator as the
 * knob's position from 0 to 1: a click flips the binding, and refresh animates the knob to the new
 * value and tells screen readers the checked state changed, once per real change. paintEvent also
 * calls follow, so a value written elsewhere still shows, and blends the off and on track colours
 * by the knob's position.
 */
#include "ComponentKit/Forms/ControlToggle.h"

#include "ComponentKit/Accessibility/FocusRing.h"

#include "ComponentKit/Forms/FormSupport.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/QtFrameClock.h"
#include "ComponentKit/Tokens.h"

#include <QPainter>

#include <cmath>

namespace componentkit {

namespace {

// The platform switch at its regular size, and its own motion (no token sets these).
constexpr double kWidth = 38;
constexpr double kHeight = 22;
constexpr double kKnobInset = 2;
constexpr Animation kKnobMotion = Animation::easeOut(0.15);

}  // namespace

// knobPosition is the target, 0 or 1; the drawn position comes from the widget's animator.
ControlToggleLook controlToggleLook(const Color& tint, bool isOn, bool enabled) {
    ControlToggleLook look;
    look.width = kWidth;
    look.height = kHeight;
    // The off track is the quaternary foreground with opacity(1.6) applied; the on track is the
    // tint itself.
    look.trackColor = isOn ? tint : Color::foreground(Color::Level::quaternary).opacity(1.6);
    look.knobColor = Color::white();
    look.knobInset = kKnobInset;
    look.knobShadow = Shadow{Color::black(0.3), 2, 0, 0.5};
    look.knobPosition = isOn ? 1 : 0;
    // The platform's disabled look; a row around it dims itself on top.
    look.opacity = enabled ? 1.0 : 0.5;
    return look;
}

// Focus comes from Tab only. The knob starts at the bound value without animating, and
// announcedOn_ is seeded so the first refresh announces nothing.
ControlToggle::ControlToggle(Binding<bool> isOn, QWidget* parent)
    : QAbstractButton(parent), isOn_(std::move(isOn)), knob_(frameClockFor(this)) {
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    env_ = new EnvReader(this);
    ring_ = new FocusRing(this);
    knob_.jumpTo(isOn_.get() ? 1 : 0);
    knob_.setOnChange([this](double) { update(); });
    connect(this, &QAbstractButton::clicked, this, [this] { flip(); });
    announcedOn_ = isOn_.get();
    adoptAccessibility(this);
}

// Screen readers treat the switch as a check box, so it reports itself checkable and checked while
// on.
void ControlToggle::addAccessibleStates(QAccessible::State& state) {
    state.checkable = true;
    state.checked = isOn_.get();
}

// Room round the track for the focus ring, which would vanish on the tinted track itself.
constexpr int kRingRoom = 3;

// Example: 38 + 2 × 3 by 22 + 2 × 3 gives 44 by 28.
QSize ControlToggle::sizeHint() const { return QSize(int(kWidth) + 2 * kRingRoom, int(kHeight) + 2 * kRingRoom); }

ControlToggleLook ControlToggle::look() { return controlToggleLook(env_->read(env::tintColor), isOn_.get(), isEnabled()); }

// Announces only when the bound value differs from the last one announced, so repeated refreshes
// stay silent.
void ControlToggle::refresh() {
    follow(true);
    update();
    if (announcedOn_ != isOn_.get()) {
        announcedOn_ = isOn_.get();
        QAccessible::State changed;
        changed.checked = true;
        notifyAccessibleState(this, changed);
    }
}

// Writes the opposite value to the binding, then shows it.
void ControlToggle::flip() {
    isOn_.set(!isOn_.get());
    refresh();
}

// Returns early when the knob already heads for the value, so the follow on every paint does not
// restart a running animation. A frame clock is taken for the widget before each animation.
void ControlToggle::follow(bool animated) {
    const double target = isOn_.get() ? 1 : 0;
    if (knob_.target() == target) return;
    if (!animated) {
        knob_.jumpTo(target);
        return;
    }
    knob_.setClock(frameClockFor(this));
    knob_.animateTo(target, kKnobMotion);
}

// The opacity comes from the on look; it depends only on the enabled state, so it matches the off
// look.
void ControlToggle::paintEvent(QPaintEvent*) {
    // A value written elsewhere shows on the next paint even when nobody called refresh().
    follow(true);
    const ControlToggleLook on = controlToggleLook(env_->read(env::tintColor), true, isEnabled());
    const ControlToggleLook off = controlToggleLook(env_->read(env::tintColor), false, isEnabled());
    const double t = knob_.value();
    ColorContext colors = ColorContext::read(*env_);
    QPainter painter(this);
    painter.setOpacity(on.opacity);
    QRectF track(0, 0, on.width, on.height);
    track.moveCenter(QRectF(rect()).center());
    QColor trackColor = mixColors(toQColor(off.trackColor, colors), toQColor(on.trackColor, colors), t);
    fillRoundedRect(painter, track, on.height / 2, trackColor);
    const double diameter = on.height - 2 * on.knobInset;
    // Example: with a height of 22 and inset 2 the knob is 18 wide and travels 38 − 4 − 18 = 16,
    // so at t 0.5 it starts 10 points into the track.
    QRectF knob(track.left() + on.knobInset + t * (on.width - 2 * on.knobInset - diameter), track.top() + on.knobInset,
                diameter, diameter);
    paintShadow(painter, knob, diameter / 2, on.knobShadow, colors);
    fillRoundedRect(painter, knob, diameter / 2, toQColor(on.knobColor, colors));
    // The opacity is reset first so a disabled switch does not dim its focus ring.
    painter.setOpacity(1);
    ring_->paint(painter, track.adjusted(-kRingRoom, -kRingRoom, kRingRoom, kRingRoom), on.height / 2 + kRingRoom);
}

}  // namespace componentkit
