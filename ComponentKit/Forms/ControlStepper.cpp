/*
 * An integer stepper widget with two display forms, chosen from the environment's
 * `stepperDisplayStyle`: a pill of minus and plus buttons around an optional value, or a drag
 * track with an optional value chip and two round end buttons. `build()` deletes and recreates the
 * whole content whenever the environment reader reports a change. The parts call back into
 * `ControlStepper`, which writes the binding and then runs `refresh()` to resize, repaint and
 * re-aim the animations of every part. Press-and-hold repeats through `platform::MainLoop` timers:
 * each pill button owns its own timer, while the track end buttons share the stepper's
 * `trackTimer_`. Free functions compute track values, fractions, text, looks and thumb geometry.
 */
#include "ComponentKit/Forms/ControlStepper.h"

#include "ComponentKit/Accessibility/ControlKeys.h"
#include "ComponentKit/Accessibility/FocusRing.h"

#include "ComponentKit/Forms/FormSupport.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/SymbolRegistry.h"
#include "ComponentKit/Tokens.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace componentkit {

namespace {

// Both stepper forms show their value in the body size, medium, with digits of equal width, at
// least as wide as the `xxl` step.
Font stepperValueFont(EnvReader& env) {
    return Font::system(env.read(env::typography).bodySize, FontWeight::medium, FontDesign::monospaced);
}

// The text's advance in the value font, raised to the `xxl` spacing when narrower; with an `xxl`
// of 32 and a text 9 points wide, the result is 32, so short values do not make the part jump in
// width.
double stepperValueWidth(EnvReader& env, const QString& text) {
    return std::max(QFontMetricsF(toQFont(stepperValueFont(env))).horizontalAdvance(text), env.read(env::spacing).xxl);
}

// A repeat period in seconds as loop time; nothing when it is not a usable period.
std::optional<platform::Nanoseconds> repeatPeriod(double seconds) {
    // Rejects NaN, infinities, zero, negatives and anything above an hour, so a bad environment
    // value turns repeating off rather than scheduling a runaway or endless timer.
    if (!std::isfinite(seconds) || seconds <= 0 || seconds > 3600) return std::nullopt;
    // A period that rounds to zero nanoseconds, such as 1e-10 s, is also refused by the next line;
    // 0.25 s becomes 250000000 ns.
    auto nanos = std::llround(seconds * 1e9);
    if (nanos <= 0) return std::nullopt;
    return platform::Nanoseconds(nanos);
}

// Only this font's size is used, as the side of the square the symbol is painted into.
Font symbolFont(const TypographyScale& typography) { return Font::system(typography.microSize, FontWeight::semibold); }

void paintSymbol(QPainter& painter, const QRectF& box, double size, const char* symbol, const QColor& color,
                 double scale) {
    // A square `size * scale` on a side, centred on `box`; size 10 at scale 0.8 paints into an 8
    // by 8 square.
    QRectF target(0, 0, size * scale, size * scale);
    target.moveCenter(box.center());
    SymbolRegistry::shared().paint(painter, target, symbol, color);
}

// --- Buttons style -----------------------------------------------------------------------

class PillStepButton final : public QWidget {
public:
    // `enabled` is asked at paint time and at press-down; `action` does one step; `loop` carries
    // the repeat timer. Any symbol other than "minus" gets the "Increment" accessible name.
    PillStepButton(const char* symbol, std::function<bool()> enabled, std::function<void()> action,
                   platform::MainLoop& loop, QWidget* parent)
        : QWidget(parent), symbol_(symbol), enabled_(std::move(enabled)), action_(std::move(action)), loop_(loop) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(localized(std::string_view(symbol) == "minus" ? QStringLiteral("Decrement")
                                                                         : QStringLiteral("Increment")));
    }
    // Cancels a running repeat timer so the loop does not keep a repeating task for a button that
    // no longer exists.
    ~PillStepButton() override { stopRepeating(); }

    // The button glyph size plus `lg` spacing across and `md` spacing down, rounded up to whole
    // points.
    QSize sizeHint() const override {
        const double button = env_->read(env::stepperButtonSize);
        const SpacingScale spacing = env_->read(env::spacing);
        return QSize(ceilPoints(button + spacing.lg), ceilPoints(button + spacing.md));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void enterEvent(QEnterEvent*) override { setHovering(true); }
    void leaveEvent(QEvent*) override { setHovering(false); }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) pressingChanged(true);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) pressingChanged(false);
    }
    // Hiding in mid-press ends the press, which stops repeating; hover is cleared too, since no
    // leave event may follow.
    void hideEvent(QHideEvent*) override {
        if (pressed_) pressingChanged(false);
        setHovering(false);
    }

    // Three looks are computed and blended: rest to hovered by the hover motion, then that result
    // to pressed by the press motion. Opacity and symbol colour come from the rest look alone,
    // since they depend only on the enabled state.
    void paintEvent(QPaintEvent*) override {
        const double borderOpacity = env_->read(env::borderOpacity);
        const bool enabled = enabled_();
        const PillStepButtonLook rest = pillStepButtonLook(borderOpacity, enabled, false, false);
        const PillStepButtonLook hovered = pillStepButtonLook(borderOpacity, enabled, true, false);
        const PillStepButtonLook pressed = pillStepButtonLook(borderOpacity, enabled, true, true);
        ColorContext colors = ColorContext::read(*env_);
        const QColor shading = mixColors(mixColors(toQColor(rest.shading, colors), toQColor(hovered.shading, colors),
                                                   hoverMotion_.value()),
                                         toQColor(pressed.shading, colors), pressMotion_.value());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Shading follows the pill's rounded ends.
        painter.setClipPath(roundedRectPath(QRectF(parentWidget()->rect()).translated(-QPointF(pos())),
                                            env_->read(env::cornerRadius)));
        // The opacity applies to both the shading and the symbol painted after it.
        painter.setOpacity(rest.opacity);
        painter.fillRect(rect(), shading);
        paintSymbol(painter, QRectF(rect()), symbolFont(env_->read(env::typography)).size, symbol_,
                    toQColor(rest.symbolColor, colors),
                    mixValues(rest.symbolScale, pressed.symbolScale, pressMotion_.value()));
    }

private:
    void setHovering(bool hovering) {
        hovering_ = hovering;
        hoverMotion_.follow(hovering ? 1 : 0, env_->read(env::motionFast));
    }

    // Every press change first cancels any timer, then a release returns; a press steps once at
    // once and, when the repeat interval is usable, starts a repeating timer.
    void pressingChanged(bool pressing) {
        pressed_ = pressing;
        pressMotion_.follow(pressing ? 1 : 0, env_->read(env::motionFast));
        stopRepeating();  // no timer outlives its press, and none runs beside a new one
        if (!pressing) return;
        // The enabled state at press-down holds for the whole press.
        const bool enabled = enabled_();
        // A button that is disabled at press-down still animates and starts a timer, but neither
        // the first step nor any tick acts.
        if (enabled) action_();
        auto period = repeatPeriod(Environment::read(this, env::stepperRepeatInterval));
        if (!period) return;
        // The timer and the posted step both check this guard, so callbacks already queued do
        // nothing once the button is deleted, as happens when `build()` replaces the content.
        QPointer<PillStepButton> self(this);
        timer_ = loop_.postRepeating(*period, [self, enabled] {
            if (!self) return;
            // Each tick steps on a later turn, after whatever is already queued.
            self->loop_.post([self, enabled] {
                if (self && enabled) self->action_();
            });
        });
    }

    // Resetting the token makes a second call, such as from the destructor after a release, do
    // nothing.
    void stopRepeating() {
        if (timer_) loop_.cancel(timer_);
        timer_ = {};
    }

    // Only the pointer is kept; the callers in this file pass string literals.
    const char* symbol_;
    std::function<bool()> enabled_;
    std::function<void()> action_;
    platform::MainLoop& loop_;
    // Parented to this widget, so Qt deletes the reader together with the button.
    EnvReader* env_ = new EnvReader(this);
    bool hovering_ = false;
    bool pressed_ = false;
    WidgetMotion hoverMotion_{this};
    WidgetMotion pressMotion_{this};
    platform::MainLoop::Token timer_;
};

// A vertical line one border width wide and as tall as the buttons, separating the value from each
// button.
class PillDivider final : public QWidget {
public:
    explicit PillDivider(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }
    QSize sizeHint() const override {
        return QSize(ceilPoints(env_->read(env::borderWidth)),
                     ceilPoints(env_->read(env::stepperButtonSize) + env_->read(env::spacing).md));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRectF(0, 0, env_->read(env::borderWidth), height()),
                         toQColor(Color::primary().opacity(env_->read(env::borderOpacity)), ColorContext::read(*env_)));
    }

private:
    EnvReader* env_ = new EnvReader(this);
};

// The size hint is measured from the current value text, so `refresh()`'s `updateGeometry()` lets
// the pill widen or narrow as the digits change.
class PillValue final : public QWidget {
public:
    explicit PillValue(ControlStepper* stepper) : QWidget(stepper), stepper_(stepper) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const SpacingScale spacing = env_->read(env::spacing);
        const double text = stepperValueWidth(*env_, toQString(stepper_->valueText()));
        // The height matches the pill buttons so the row lines up.
        return QSize(ceilPoints(text + 2 * spacing.sm), ceilPoints(env_->read(env::stepperButtonSize) + spacing.md));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(toQFont(font()));
        painter.setPen(toQColor(Color::primary().opacity(0.85), ColorContext::read(*env_)));
        painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, toQString(stepper_->valueText()));
    }

private:
    Font font() const { return stepperValueFont(*env_); }

    ControlStepper* stepper_;
    EnvReader* env_ = new EnvReader(this);
};

// The pill background: a rounded fill at twice the fill opacity with a thin border; the buttons
// and dividers are its children.
class StepperPill final : public QWidget {
public:
    explicit StepperPill(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

protected:
    void paintEvent(QPaintEvent*) override {
        ShapeLook shape;
        shape.cornerRadius = env_->read(env::cornerRadius);
        shape.fill = Color::primary().opacity(2 * env_->read(env::fillOpacity));
        shape.stroke = StrokeLook{Color::primary().opacity(env_->read(env::borderOpacity)), env_->read(env::borderWidth)};
        QPainter painter(this);
        paintShape(painter, QRectF(rect()), shape, ColorContext::read(*env_));
    }

private:
    EnvReader* env_ = new EnvReader(this);
};

}  // namespace

// --- Drag-track style ----------------------------------------------------------------------

class StepperTrack final : public QWidget {
public:
    // Stretches across the free width of the row and keeps a fixed height.
    explicit StepperTrack(ControlStepper* stepper) : QWidget(stepper), stepper_(stepper) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return QSize(120, ceilPoints(env_->read(env::minControlHeight))); }

    // Starts the glide to the bound value and the dragging stretch.
    void follow() {
        const Animation interactive = env_->read(env::motionInteractive);
        // The target share of the range for the bound value; value 25 in 0 to 100 gives 0.25.
        fraction_.follow(stepperTrackFraction(stepper_->value_.get(), stepper_->lower_, stepper_->upper_), interactive);
        drag_.follow(stepper_->isDragging() ? 1 : 0, interactive);
    }
    QSize minimumSizeHint() const override { return QSize(24, sizeHint().height()); }

protected:
    // Press and moves with the left button held both send the raw x and the width; the stepper
    // turns them into a value and marks the drag.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) stepper_->trackDragChanged(event->position().x(), width());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (event->buttons() & Qt::LeftButton) stepper_->trackDragChanged(event->position().x(), width());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) stepper_->trackDragEnded();
    }
    // Hiding ends a drag in progress; `trackDragEnded` ignores the call when no drag is running.
    void hideEvent(QHideEvent*) override { stepper_->trackDragEnded(); }

    void paintEvent(QPaintEvent*) override {
        const bool dragging = stepper_->isDragging();
        const double radius = env_->read(env::inlineCornerRadius);
        const double borderWidth = env_->read(env::borderWidth);
        const Color tint = env_->read(env::tintColor);
        ColorContext colors = ColorContext::read(*env_);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF groove(rect());
        ShapeLook shape;
        shape.cornerRadius = radius;
        shape.fill = Color::primary().opacity(env_->read(env::fillOpacity));
        // While dragging, the border switches to the tint at 0.3 opacity and twice the width.
        shape.stroke = dragging ? StrokeLook{tint.opacity(0.3), 2 * borderWidth}
                                : StrokeLook{Color::primary().opacity(env_->read(env::borderOpacity)), borderWidth};
        paintShape(painter, groove, shape, colors);

        // Re-aims both motions at the current value and drag state before their values are read
        // below.
        follow();
        // The geometry is taken without dragging, then its stretch is blended from 1 to the
        // dragging stretch by the drag motion; at drag 0.5 that is 1.075.
        StepperTrackGeometry geometry = stepperTrackGeometry(width(), height(), fraction_.value(), borderWidth, false);
        geometry.thumbStretch = mixValues(1.0, stepperTrackGeometry(0, 0, 0, 0, true).thumbStretch, drag_.value());
        // The filled part is clipped to a rounded shape of its own width and shaded from 0.06 to
        // 0.18 tint opacity, left to right.
        if (geometry.fillWidth > 0) {
            painter.save();
            painter.setClipPath(roundedRectPath(QRectF(0, 0, geometry.fillWidth, height()), radius));
            QLinearGradient gradient(0, 0, geometry.fillWidth, 0);
            gradient.setColorAt(0, toQColor(tint.opacity(0.06), colors));
            gradient.setColorAt(1, toQColor(tint.opacity(0.18), colors));
            painter.fillRect(QRectF(0, 0, geometry.fillWidth, height()), gradient);
            painter.restore();
        }
        // The thumb grows in height about its own centre; a 20-point thumb at full stretch becomes
        // 23 points tall.
        QRectF thumb = geometry.thumb;
        const QPointF centre = thumb.center();
        thumb.setHeight(thumb.height() * geometry.thumbStretch);
        thumb.moveCenter(centre);
        fillRoundedRect(painter, thumb, borderWidth, toQColor(tint, colors));
    }

private:
    // `stepper_` must stay declared before `fraction_`, whose initializer reads it to start the
    // thumb at the bound value without a glide.
    ControlStepper* stepper_;
    EnvReader* env_ = new EnvReader(this);
    // Written values glide there; the thumb stretches while a drag lasts.
    WidgetMotion fraction_{this, stepperTrackFraction(stepper_->value_.get(), stepper_->lower_, stepper_->upper_)};
    // 0 at rest, 1 while a drag lasts.
    WidgetMotion drag_{this};
};

// A round end button; `step_` and `enabled_` are the stepper's step and can-step members, called
// on `stepper_`.
class TrackEndButton final : public QWidget {
public:
    TrackEndButton(ControlStepper* stepper, const char* symbol, void (ControlStepper::*step)(),
                   bool (ControlStepper::*enabled)() const)
        : QWidget(stepper), stepper_(stepper), symbol_(symbol), step_(step), enabled_(enabled) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The repeat timer lives on the stepper, so a button deleted mid-press stops it there;
    // otherwise the stepper would keep stepping.
    ~TrackEndButton() override {
        if (pressed_) stepper_->stopTrackTimer();
    }

    // Square: the glyph size plus `sm` spacing, rounded up.
    QSize sizeHint() const override {
        const int d = ceilPoints(env_->read(env::stepperButtonSize) + env_->read(env::spacing).sm);
        return QSize(d, d);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void enterEvent(QEnterEvent*) override { setHovering(true); }
    void leaveEvent(QEvent*) override { setHovering(false); }
    void mousePressEvent(QMouseEvent* event) override {
        // Only presses inside the inscribed circle count. On a 28 by 28 button, r is 14, and a
        // press at offset (13, 13) gives 338 > 196, so it is ignored and passed on to the parent.
        const QPointF offset = event->position() - QRectF(rect()).center();
        const double r = std::min(width(), height()) / 2.0;
        if (event->button() != Qt::LeftButton || offset.x() * offset.x() + offset.y() * offset.y() > r * r) {
            event->ignore();
            return;
        }
        setPressed(true);
    }
    // Only a press that was accepted is released, so a release after an ignored corner press does
    // nothing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && pressed_) setPressed(false);
    }
    void hideEvent(QHideEvent*) override {
        if (pressed_) setPressed(false);
        setHovering(false);
    }

    void paintEvent(QPaintEvent*) override {
        const double borderOpacity = env_->read(env::borderOpacity);
        const Color tint = env_->read(env::tintColor);
        const bool enabled = (stepper_->*enabled_)();
        const TrackEndButtonLook rest = trackEndButtonLook(borderOpacity, tint, enabled, false, false);
        const TrackEndButtonLook hovered = trackEndButtonLook(borderOpacity, tint, enabled, true, false);
        const TrackEndButtonLook pressed = trackEndButtonLook(borderOpacity, tint, enabled, true, true);
        ColorContext colors = ColorContext::read(*env_);
        const double hover = hoverMotion_.value();
        const double press = pressMotion_.value();
        auto blend = [&](const Color& a, const Color& b, const Color& c) {
            return mixColors(mixColors(toQColor(a, colors), toQColor(b, colors), hover), toQColor(c, colors), press);
        };
        // The disc and symbol shrink from the rest scale toward the pressed scale; at press 0.5
        // that is 0.925.
        const double scale = mixValues(rest.scale, pressed.scale, press);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(rest.opacity);
        // The disc's diameter is the shorter side times the scale, centred in the widget.
        const double d = std::min(width(), height()) * scale;
        QRectF disc(0, 0, d, d);
        disc.moveCenter(QRectF(rect()).center());
        fillRoundedRect(painter, disc, d / 2, blend(rest.disc, hovered.disc, pressed.disc));
        strokeInside(painter, disc, d / 2, env_->read(env::borderWidth), blend(rest.ring, hovered.ring, pressed.ring));
        paintSymbol(painter, disc, symbolFont(env_->read(env::typography)).size, symbol_,
                    toQColor(rest.symbolColor, colors), scale);
    }

private:
    void setHovering(bool hovering) {
        hovering_ = hovering;
        hoverMotion_.follow(hovering ? 1 : 0, env_->read(env::motionFast));
    }

    // The enabled state is read at the moment of the change and passed on; the stepper starts or
    // stops the shared timer.
    void setPressed(bool pressed) {
        pressed_ = pressed;
        pressMotion_.follow(pressed ? 1 : 0, env_->read(env::motionFast));
        stepper_->trackButtonPressingChanged(pressed, (stepper_->*enabled_)(), step_);
    }

    ControlStepper* stepper_;
    const char* symbol_;
    void (ControlStepper::*step_)();
    bool (ControlStepper::*enabled_)() const;
    EnvReader* env_ = new EnvReader(this);
    bool hovering_ = false;
    bool pressed_ = false;
    WidgetMotion hoverMotion_{this};
    WidgetMotion pressMotion_{this};
};

namespace {

// The value chip of the drag-track form; while a drag lasts its border widens and turns toward the
// tint.
class StepperChip final : public QWidget {
public:
    explicit StepperChip(ControlStepper* stepper) : QWidget(stepper), stepper_(stepper) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const SpacingScale spacing = env_->read(env::spacing);
        const double text = stepperValueWidth(*env_, toQString(stepper_->valueText()));
        // The text line's height plus `xs` spacing above and below.
        return QSize(ceilPoints(text + 2 * spacing.sm), ceilPoints(QFontMetricsF(toQFont(font())).height() + 2 * spacing.xs));
    }

    void follow() { drag_.follow(stepper_->isDragging() ? 1 : 0, env_->read(env::motionInteractive)); }

protected:
    void paintEvent(QPaintEvent*) override {
        const double borderWidth = env_->read(env::borderWidth);
        const double radius = env_->read(env::inlineCornerRadius);
        follow();
        ColorContext colors = ColorContext::read(*env_);
        const QColor rest = toQColor(Color::primary().opacity(env_->read(env::borderOpacity)), colors);
        const QColor dragging = toQColor(env_->read(env::tintColor).opacity(0.3), colors);
        QPainter painter(this);
        fillRoundedRect(painter, QRectF(rect()), radius,
                        toQColor(Color::primary().opacity(env_->read(env::fillOpacity)), colors));
        // With a border width of 0.8, drag 0.5 gives a 1.2-point stroke.
        strokeInside(painter, QRectF(rect()), radius, mixValues(borderWidth, 2 * borderWidth, drag_.value()),
                     mixColors(rest, dragging, drag_.value()));
        painter.setFont(toQFont(font()));
        painter.setPen(toQColor(Color::secondary(), colors));
        painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, toQString(stepper_->valueText()));
    }

private:
    Font font() const { return stepperValueFont(*env_); }

    ControlStepper* stepper_;
    EnvReader* env_ = new EnvReader(this);
    WidgetMotion drag_{this};
};

}  // namespace

// --- Rules and looks -----------------------------------------------------------------------

std::optional<std::int64_t> stepperTrackValue(double x, double width, std::int64_t lower, std::int64_t upper,
                                              std::int64_t step) {
    std::int64_t total;
    // A range too wide for 64 bits gives no value, and the caller then writes nothing.
    if (__builtin_sub_overflow(upper, lower, &total)) return std::nullopt;
    // Take x 33, width 120, range 0 to 100 and step 5: share 0.275, raw 27 after truncation, 25
    // after the step, result 25. A zero width gives +inf for x > 0 (share 1) and NaN or -inf
    // otherwise (share 0).
    double share = x / width;
    if (!(share > 0)) share = 0;  // NaN too
    if (share >= 1) share = 1;
    // Truncated toward zero, and never past the range's width where doubles round up.
    std::int64_t raw = share >= 1 ? total : std::int64_t(double(total) * share);
    // Keeps raw between 0 and total, also when total is negative because upper is below lower.
    raw = std::clamp<std::int64_t>(raw, std::min<std::int64_t>(0, total), std::max<std::int64_t>(0, total));
    // Integer division truncates toward zero, so a step only rounds down toward `lower`; a step of
    // zero or below means no grid.
    if (step > 0) raw = raw / step * step;
    std::int64_t candidate;
    if (__builtin_add_overflow(lower, raw, &candidate)) return std::nullopt;
    // The result stays within lower to upper; when upper is below lower, this always yields upper.
    return std::min(upper, std::max(candidate, lower));
}

// Value 30 in 10 to 50 gives 0.5. An empty, reversed or overflowing range gives 0; values outside
// the range give shares below 0 or above 1.
double stepperTrackFraction(std::int64_t value, std::int64_t lower, std::int64_t upper) {
    std::int64_t total;
    if (__builtin_sub_overflow(upper, lower, &total) || total <= 0) return 0;
    return (double(value) - double(lower)) / double(total);
}

std::string stepperValueText(std::int64_t value, const std::optional<std::string>& unit) {
    // The unit is appended with no blank between: 5 and "px" give "5px".
    std::string text = std::to_string(value);
    if (unit) text += *unit;
    return text;
}

PillStepButtonLook pillStepButtonLook(double borderOpacity, bool enabled, bool hovering, bool pressed) {
    PillStepButtonLook look;
    // The shading is a multiple of the border opacity; with 0.08, that is 0.48 pressed, 0.24
    // hovered and 0 at rest.
    const double shading = pressed ? 6 : hovering ? 3 : 0;
    look.shading = Color::primary().opacity(borderOpacity * shading);
    look.symbolColor = Color::primary().opacity(enabled ? 0.72 : 0.4);
    look.symbolScale = pressed ? 0.8 : 1.0;
    look.opacity = enabled ? 1.0 : 0.5;
    return look;
}

TrackEndButtonLook trackEndButtonLook(double borderOpacity, const Color& tint, bool enabled, bool hovering,
                                      bool pressed) {
    TrackEndButtonLook look;
    // Pressed: the tint at 0.15. Otherwise the border opacity times 4 when hovered, or times 2 at
    // rest.
    look.disc = pressed ? tint.opacity(0.15) : Color::primary().opacity(borderOpacity * (hovering ? 4 : 2));
    look.ring = hovering || pressed ? tint.opacity(0.25) : Color::primary().opacity(2 * borderOpacity);
    look.symbolColor = enabled ? Color::primary() : Color::secondary();
    look.scale = pressed ? 0.85 : 1.0;
    look.opacity = enabled ? 1.0 : 0.4;
    return look;
}

StepperTrackGeometry stepperTrackGeometry(double width, double height, double fraction, double borderWidth,
                                          bool dragging) {
    StepperTrackGeometry geometry;
    // The fill is not capped at the width, so a fraction above 1 overfills.
    geometry.fillWidth = std::max(0.0, width * fraction);
    const double thumbWidth = 3 * borderWidth;
    // The thumb is three border widths wide, centred on the fill's end and kept inside the track.
    // With width 120, fraction 0.5 and border 1: x 58.5 and width 3; a height of 30 gives a
    // 26-point thumb at y 2.
    const double x = std::max(0.0, std::min(width * fraction - 1.5 * borderWidth, width - thumbWidth));
    const double thumbHeight = height - 4 * borderWidth;
    geometry.thumb = QRectF(x, (height - thumbHeight) / 2, thumbWidth, thumbHeight);
    geometry.thumbStretch = dragging ? 1.15 : 1.0;
    return geometry;
}

// --- The stepper ---------------------------------------------------------------------------

ControlStepper::ControlStepper(Binding<std::int64_t> value, std::int64_t lower, std::int64_t upper, std::int64_t step,
                               std::optional<std::string> unit, bool showValue, platform::MainLoop& loop,
                               QWidget* parent)
    : QWidget(parent),
      value_(std::move(value)),
      lower_(lower),
      upper_(upper),
      step_(step),
      unit_(std::move(unit)),
      showValue_(showValue),
      loop_(loop) {
    // The layout must exist before `build()`, which adds the content through `layout()`.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The reader calls `build()` on each environment change, so the display style can switch at
    // run time.
    env_ = new EnvReader(this, [this] { build(); });
    build();
    setFocusPolicy(Qt::StrongFocus);
    ring_ = new FocusRing(this);
    ring_->drawAboveChildren([this] {
        // The ring follows the pill's rounded ends in the buttons style and the inline corner
        // radius otherwise.
        return style_ == StepperDisplayStyle::buttons ? height() / 2.0 : env_->read(env::inlineCornerRadius);
    });
    adoptAccessibility(this);
}

ControlStepper::~ControlStepper() {
    // The track timer's callback captures the raw `this`, so it must be cancelled before the
    // stepper goes away.
    stopTrackTimer();
    // The buttons go before the members they call back into.
    delete content_;
    content_ = nullptr;
}

void ControlStepper::decrement() {
    // `steppedDown` gives nothing when no further step fits; `refresh()` still runs.
    if (auto next = steppedDown(value_.get(), step_, lower_)) value_.set(*next);
    refresh();
}

void ControlStepper::increment() {
    if (auto next = steppedUp(value_.get(), step_, upper_)) value_.set(*next);
    refresh();
}

// Every child of the content is marked for a new geometry and repaint, so the value parts resize
// to new text; the track and chip re-aim their motions, and screen readers are told of the new
// value.
void ControlStepper::refresh() {
    if (content_) {
        for (QWidget* child : content_->findChildren<QWidget*>()) {
            child->updateGeometry();
            child->update();
        }
        content_->update();
    }
    for (QWidget* part : {decrementButton_, incrementButton_, track_}) {
        if (part) part->update();
    }
    // `build()` only ever assigns a `StepperTrack` to `track_` and a `StepperChip` to `chip_`.
    if (track_) static_cast<StepperTrack*>(track_)->follow();
    if (chip_) static_cast<StepperChip*>(chip_)->follow();
    notifyAccessibleValue(this);
}

void ControlStepper::keyPressEvent(QKeyEvent* event) {
    // A signed step count from the key; with -10 and room for only 3 steps down, the loop below
    // decrements 3 times and stops.
    std::optional<int> steps = stepperSteps(event);
    if (!steps) {
        QWidget::keyPressEvent(event);
        return;
    }
    for (int i = 0; i < std::abs(*steps); ++i) {
        if (*steps > 0 ? !canIncrement() : !canDecrement()) break;
        *steps > 0 ? increment() : decrement();
    }
}

std::vector<AccessibleItem> ControlStepper::accessibleItems() {
    auto rectOf = [this](QWidget* part) {
        // Part rectangles are mapped into the stepper's coordinates; a missing part gives an empty
        // rectangle.
        return part ? QRectF(part->mapTo(this, QPoint(0, 0)), QSizeF(part->size())) : QRectF();
    };
    return {{QStringLiteral("Decrease"), QAccessible::Button, rectOf(decrementButton_), false, false, canDecrement()},
            {QStringLiteral("Increase"), QAccessible::Button, rectOf(incrementButton_), false, false, canIncrement()}};
}

void ControlStepper::pressAccessibleItem(int index) {
    // Index 0 is Decrease and 1 is Increase, matching the order of `accessibleItems()`.
    if (index == 0 && canDecrement()) decrement();
    if (index == 1 && canIncrement()) increment();
}

std::optional<AccessibleRange> ControlStepper::accessibleRange() {
    return AccessibleRange{double(value_.get()), double(lower_), double(upper_), double(step_)};
}

void ControlStepper::setAccessibleCurrentValue(double value) {
    // Values outside the range and NaN are refused; the conversion truncates toward zero (7.9
    // becomes 7) and does not snap to the step.
    if (!(value >= double(lower_) && value <= double(upper_))) return;
    value_.set(std::int64_t(value));
    refresh();
}

void ControlStepper::build() {
    // Any repeat and drag state belongs to the old parts, so it is stopped and reset before they
    // are deleted.
    stopTrackTimer();
    dragging_ = false;
    delete content_;
    // The part pointers are cleared because deleting the content deleted the widgets they pointed
    // to.
    decrementButton_ = incrementButton_ = track_ = chip_ = nullptr;
    style_ = env_->read(env::stepperDisplayStyle);
    switch (style_) {
        case StepperDisplayStyle::buttons: {
            auto* pill = new StepperPill(this);
            auto* row = new QHBoxLayout(pill);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            decrementButton_ = new PillStepButton(
                "minus", [this] { return canDecrement(); }, [this] { decrement(); }, loop_, pill);
            incrementButton_ = new PillStepButton(
                "plus", [this] { return canIncrement(); }, [this] { increment(); }, loop_, pill);
            row->addWidget(decrementButton_);
            row->addWidget(new PillDivider(pill));
            // `PillValue` takes the stepper for its text, but adding it to the row moves it into
            // the pill, so it is deleted with the content.
            if (showValue_) row->addWidget(new PillValue(this));
            row->addWidget(new PillDivider(pill));
            row->addWidget(incrementButton_);
            content_ = pill;
            setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            break;
        }
        case StepperDisplayStyle::dragTrack: {
            auto* strip = new QWidget(this);
            auto* row = new QHBoxLayout(strip);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(ceilPoints(env_->read(env::spacing).sm));
            if (showValue_) {
                chip_ = new StepperChip(this);
                // Constructed with the stepper for its callbacks, then moved into the strip so
                // deleting the content deletes it as well.
                chip_->setParent(strip);
                row->addWidget(chip_);
            }
            auto* track = new StepperTrack(this);
            track->setParent(strip);
            track_ = track;
            row->addWidget(track_, 1);
            auto* ends = new QHBoxLayout;
            ends->setSpacing(ceilPoints(env_->read(env::spacing).xs));
            // The end buttons receive member pointers and call them on the stepper for stepping
            // and for the enabled check.
            decrementButton_ = new TrackEndButton(this, "minus", &ControlStepper::decrement, &ControlStepper::canDecrement);
            incrementButton_ = new TrackEndButton(this, "plus", &ControlStepper::increment, &ControlStepper::canIncrement);
            decrementButton_->setParent(strip);
            incrementButton_->setParent(strip);
            ends->addWidget(decrementButton_);
            ends->addWidget(incrementButton_);
            row->addLayout(ends);
            content_ = strip;
            // This form stretches across the available width; the pill keeps a fixed size.
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            break;
        }
    }
    // The content is placed in the margin-free row made in the constructor.
    layout()->addWidget(content_);
    updateGeometry();
}

void ControlStepper::trackDragChanged(double x, double width) {
    // The drag state is set even when the range overflows and no value is written, so the drag
    // styling still shows.
    dragging_ = true;
    // Written on every change, also when the value stays the same.
    if (auto value = stepperTrackValue(x, width, lower_, upper_, step_)) value_.set(*value);
    refresh();
}

void ControlStepper::trackDragEnded() {
    // Repeated ends, such as a release followed by a hide, refresh only once.
    if (!dragging_) return;
    dragging_ = false;
    refresh();
}

void ControlStepper::trackButtonPressingChanged(bool pressing, bool enabled, void (ControlStepper::*step)()) {
    // All end buttons share one timer, so any press change cancels the previous repeat first.
    stopTrackTimer();
    if (!pressing || !enabled) return;
    (this->*step)();
    // The repeat period comes from `stepperRepeatDelay`; when it is unusable, a press steps only
    // once.
    auto period = repeatPeriod(Environment::read(this, env::stepperRepeatDelay));
    if (!period) return;
    // Ticks step directly, without asking again whether the button is enabled.
    trackTimer_ = loop_.postRepeating(*period, [this, step] { (this->*step)(); });
}

void ControlStepper::stopTrackTimer() {
    // Resetting the token makes later calls do nothing.
    if (trackTimer_) loop_.cancel(trackTimer_);
    trackTimer_ = {};
}

}  // namespace componentkit
