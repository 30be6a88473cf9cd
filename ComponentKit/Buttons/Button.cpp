/*
 * Paints a themed button from a ButtonLook, which is computed from the environment's style and
 * tokens plus the current ButtonState. State changes such as press, hover, enabled, blocked and
 * loading go through sync(), which asks buttonMotion for curves and retargets four animators;
 * their values overlay the target look at paint time. readEnvironment reruns on environment
 * changes and shows the new look. A spinner, for a loading look or a replaced title, repaints from
 * a frame clock subscription whenever its leading spoke advances. Input is ignored whenever
 * acceptsClicks() is false.
 */
#include "ComponentKit/Buttons/Button.h"

#include "ComponentKit/Accessibility/FocusRing.h"
#include "ComponentKit/ColorUtilities.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/QtFrameClock.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace componentkit {

namespace {

constexpr int kSpokes = 12;
// 1e9 / 12 is 83,333,333 ns per step after integer division, so the leading spoke moves twelve
// times a second.
constexpr std::int64_t kSpinnerStepNanos = 1'000'000'000 / kSpokes;  // one turn a second

// The platform's indeterminate circular spinner: spokes fading behind a leading one.
void paintSpinner(QPainter& painter, QPointF centre, double diameter, QColor color, std::int64_t step) {
    double outer = diameter / 2;
    // Spokes run from half the radius to the edge: a 20 px spinner draws each spoke from 5 to 10
    // px out.
    double inner = outer * 0.5;
    int lead = int(step % kSpokes);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < kSpokes; ++i) {
        // Distance of spoke i behind the leading spoke, wrapped into 0..11; adding kSpokes keeps
        // the value non-negative before the modulo.
        int behind = (lead - i + kSpokes) % kSpokes;
        QColor spoke = color;
        // Alpha falls linearly with distance: the leading spoke keeps full alpha and the spoke 11
        // behind keeps 25%; a spoke 6 behind gets 1 − 0.75·6/11 ≈ 0.59.
        spoke.setAlphaF(color.alphaF() * (1.0 - 0.75 * behind / (kSpokes - 1)));
        // The stroke is 9% of the diameter, but never thinner than one pixel.
        painter.setPen(QPen(spoke, std::max(diameter * 0.09, 1.0), Qt::SolidLine, Qt::RoundCap));
        // Subtracting π/2 puts spoke 0 at the top; with Qt's y-down coordinates, angles then run
        // clockwise.
        double angle = 2 * std::numbers::pi * i / kSpokes - std::numbers::pi / 2;
        QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(centre + direction * inner, centre + direction * outer);
    }
    painter.restore();
}

}  // namespace

Button::Button(QString title, QWidget* parent)
    : QAbstractButton(parent),
      title_(std::move(title)),
      env_(this, [this] { readEnvironment(); }),
      fillOpacity_(frameClockFor(this)),
      scale_(frameClockFor(this), 1),
      contentOpacity_(frameClockFor(this), 1),
      opacity_(frameClockFor(this), 1) {
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title_);
    for (Animator* animator : {&fillOpacity_, &scale_, &contentOpacity_, &opacity_}) {
        animator->setOnChange([this](double) { update(); });
    }
    connect(this, &QAbstractButton::pressed, this, &Button::sync);
    connect(this, &QAbstractButton::released, this, &Button::sync);
    // Set only after every member exists; until then event() skips its state handling.
    constructed_ = true;
    // The first read computes style, tokens and state and moves the animators to the first look,
    // so the button has its look before it first paints.
    readEnvironment();
}

Button::~Button() {
    // The spinner token is cancelled on the clock that issued it, which may not be the current
    // clock.
    if (spinnerFrames_) spinnerClock_->cancel(spinnerFrames_);
}

void Button::setTitle(QString title) {
    if (title == title_) return;
    title_ = std::move(title);
    setAccessibleName(title_);
    updateGeometry();
    update();
}

// Enabled requires both the widget to be enabled and the button not to be blocked through
// setActionBlocked; loading comes from the environment.
ButtonState Button::state() const { return {isDown(), hovered_, isEnabled() && !blocked_, environmentLoading_}; }

ButtonLook Button::targetLook() const { return buttonLook(style_, tokens_, shown_); }

// Painting uses this look, the target with its four animated fields replaced by their on-screen
// values; layout and placement use targetLook().
ButtonLook Button::presentedLook() const {
    ButtonLook look = targetLook();
    look.fillOpacity = fillOpacity_.value();
    look.scale = scale_.value();
    look.contentOpacity = contentOpacity_.value();
    look.opacity = opacity_.value();
    return look;
}

// Reads the last synced state (shown_), not a fresh state().
bool Button::acceptsClicks() const { return shown_.enabled && targetLook().acceptsClicks; }

void Button::setLabelView(QWidget* view) {
    // The previous label view is deleted unless the same view is passed again; passing null only
    // removes it.
    if (labelView_ && labelView_ != view) delete labelView_.data();
    labelView_ = view;
    if (view) {
        view->setParent(this);
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        view->setFocusPolicy(Qt::NoFocus);
        view->setGraphicsEffect(new QGraphicsOpacityEffect(view));
        // Opacity 0 while the title is replaced hides the view but keeps its geometry, so the
        // spinner can draw in its place.
        static_cast<QGraphicsOpacityEffect*>(view->graphicsEffect())->setOpacity(titleReplaced_ ? 0 : 1);
        // An accessible name is filled in only when none is set: the view's own name or, failing
        // that, a QLabel's text.
        if (accessibleName().isEmpty()) {
            QString name = view->accessibleName();
            if (auto* label = qobject_cast<QLabel*>(view); name.isEmpty() && label) name = label->text();
            setAccessibleName(name);
        }
        view->show();
    }
    placeLabelView();
    updateGeometry();
    update();
}

void Button::placeLabelView() {
    if (!labelView_) return;
    ButtonLook look = targetLook();
    QRect content = rect().adjusted(int(look.paddingH), int(look.paddingV), -int(look.paddingH), -int(look.paddingV));
    // The view gets its size hint, clipped to the padded content area and never negative, and is
    // centred in that area.
    QSize size = labelView_->sizeHint().boundedTo(content.size()).expandedTo(QSize(0, 0));
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(content.center());
    labelView_->setGeometry(placed);
}

void Button::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    placeLabelView();
}

QSize Button::sizeHint() const {
    ButtonLook look = targetLook();
    if (labelView_) {
        QSize label = labelView_->sizeHint().expandedTo(QSize(0, 0));
        // Sizes are rounded up, so a 40×16 label with paddings of 12.5 and 6 gives 65×28.
        return QSize(int(std::ceil(label.width() + 2 * look.paddingH)), int(std::ceil(label.height() + 2 * look.paddingV)));
    }
    QFontMetricsF metrics(toQFont(look.labelFont));
    double width = metrics.horizontalAdvance(title_) + 2 * look.paddingH;
    double height = metrics.height() + 2 * look.paddingV;
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void Button::setActionBlocked(bool blocked) {
    blocked_ = blocked;
    // Going through sync makes blocking animate like any other state change.
    sync();
}

void Button::setTitleReplacedBySpinner(bool replaced) {
    if (replaced == titleReplaced_) return;
    titleReplaced_ = replaced;
    if (labelView_) static_cast<QGraphicsOpacityEffect*>(labelView_->graphicsEffect())->setOpacity(replaced ? 0 : 1);
    updateSpinnerFrames();
    update();
}

void Button::readEnvironment() {
    ComponentButtonStyle style = env_(env::buttonStyle);
    tokens_ = ButtonTokens::read(env_);
    environmentLoading_ = env_(env::isButtonLoading);
    ColorContext::read(env_);  // so that a change of scheme or accent repaints
    env_(env::frameClock);      // so that animations and the spinner move to a new clock
    // Cancelled here so that updateSpinnerFrames, called from retarget, requests frames again on
    // whatever clock is current now.
    if (spinnerFrames_) {
        spinnerClock_->cancel(spinnerFrames_);
        spinnerFrames_ = 0;
    }
    // Another look is another button body: its hover state starts over, and it shows its
    // values at once.
    bool newBody = style != style_;
    style_ = style;
    if (newBody) hovered_ = false;
    // shown_ is reset without motion, and retarget gets no curves, so every changed value jumps to
    // the new look.
    shown_ = state();
    retarget({}, newBody);
    updateGeometry();
}

void Button::sync() {
    ButtonState now = state();
    // event() calls this for every event, so most calls stop here; only real state changes go on.
    if (now == shown_) return;
    // The curves depend on both the previous and the new state, so they are chosen before shown_
    // is overwritten.
    ButtonMotion motion = buttonMotion(style_, tokens_, shown_, now);
    shown_ = now;
    retarget(motion);
}

void Button::retarget(const ButtonMotion& motion, bool landEverything) {
    ButtonLook target = targetLook();
    FrameClock& clock = frameClockFor(this);
    // A null curve jumps instead of animating; landEverything forces a jump even for animators
    // whose target is unchanged.
    auto move = [&clock, landEverything](Animator& animator, double to, const std::optional<Animation>& curve) {
        // Each animator follows the button's current clock, and setClock keeps a running
        // animation's progress.
        animator.setClock(clock);
        if (animator.target() == to && !landEverything) return;  // a running change goes on undisturbed
        if (curve) {
            animator.animateTo(to, *curve);
        } else {
            animator.jumpTo(to);
        }
    };
    // Fill, scale and content opacity use the inner curve; the whole-button opacity uses the outer
    // one.
    move(fillOpacity_, target.fillOpacity, motion.inner);
    move(scale_, target.scale, motion.inner);
    move(contentOpacity_, target.contentOpacity, motion.inner);
    move(opacity_, target.opacity, motion.outer);
    updateSpinnerFrames();
    update();
}

bool Button::showsSpinner() const { return titleReplaced_ || targetLook().spinnerScale.has_value(); }

void Button::updateSpinnerFrames() {
    // Frames are requested only while a spinner shows and the widget is visible; Show and Hide
    // events call back here.
    bool wanted = showsSpinner() && isVisible();
    if (wanted == (spinnerFrames_ != 0)) return;
    if (!wanted) {
        spinnerClock_->cancel(spinnerFrames_);
        spinnerFrames_ = 0;
        return;
    }
    // The clock is remembered so that cancellation goes to the clock that issued the token.
    spinnerClock_ = &frameClockFor(this);
    // paintEvent records the step it drew, so this callback asks for about one repaint per 83 ms
    // step, not one per frame.
    spinnerFrames_ = spinnerClock_->requestFrames([this](std::int64_t now) {
        // Repaint only when the leading spoke moves on.
        if (now / kSpinnerStepNanos != spinnerStep_) update();
    });
}

bool Button::event(QEvent* event) {
    bool handled = QAbstractButton::event(event);
    // Children made while the members are built already send events.
    if (!constructed_) return handled;
    switch (event->type()) {
        case QEvent::Enter: hovered_ = true; break;
        case QEvent::Leave: hovered_ = false; break;
        case QEvent::Show:
        case QEvent::Hide: updateSpinnerFrames(); break;
        default: break;
    }
    // Every event resyncs, so changes such as enabling and disabling reach the look without a
    // handler of their own.
    sync();
    return handled;
}

void Button::paintEvent(QPaintEvent*) {
    ButtonLook look = presentedLook();
    ColorContext colors = ColorContext::read(env_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QRectF bounds = rect();
    scaleAbout(painter, bounds, look.scale);

    // Whole-button opacity; content opacity is later multiplied by it.
    painter.setOpacity(look.opacity);
    if (look.fill) {
        // When the label sits on the fill, legibleFill may adjust the fill for the label colour;
        // the animated fill opacity is applied afterwards.
        const Color fill = look.labelOnFill ? legibleFill(*look.fill, look.labelColor, colors) : *look.fill;
        fillRoundedRect(painter, bounds, look.cornerRadius, toQColor(fill.opacity(look.fillOpacity), colors));
    }
    if (look.stroke) {
        strokeInside(painter, bounds, look.cornerRadius, look.stroke->width, toQColor(look.stroke->color, colors));
    }
    // The ring shows only for focus gained by Tab or Backtab (see focusInEvent).
    if (keyboardFocus_ && hasFocus()) {
        // A label-only button has no corners of its own; its ring gets small ones.
        constexpr double kLabelRingRadius = 3;
        paintFocusRing(painter, bounds, look.fill ? look.cornerRadius : kLabelRingRadius,
                       focusRingLook(Color::accent(), colors.scheme), colors);
    }

    QRectF content = bounds.adjusted(look.paddingH, look.paddingV, -look.paddingH, -look.paddingV);
    QColor labelColor = toQColor(look.labelColor, colors);
    double contentOpacity = look.opacity * look.contentOpacity;
    // Clock time matters only while a spinner shows; otherwise the step is 0.
    std::int64_t now = (titleReplaced_ || look.spinnerScale) ? frameClockFor(this).nowNanos() : 0;
    // The drawn step is recorded so the frame callback can skip repaints until the step changes.
    spinnerStep_ = now / kSpinnerStepNanos;

    painter.setOpacity(contentOpacity * look.labelOpacity);
    if (labelView_) {
        // The view draws itself, in the look's label colour.
        QPalette palette = labelView_->palette();
        // The palette is set only when a colour differs, so painting does not keep resetting the
        // child's palette.
        if (palette.color(QPalette::WindowText) != labelColor || palette.color(QPalette::ButtonText) != labelColor) {
            palette.setColor(QPalette::WindowText, labelColor);
            palette.setColor(QPalette::ButtonText, labelColor);
            palette.setColor(QPalette::Text, labelColor);
            labelView_->setPalette(palette);
        }
    }
    // The small spinner takes the place of the title or label view; the label view is hidden
    // through its opacity effect.
    if (titleReplaced_) {
        paintSpinner(painter, content.center(), kSmallSpinnerDiameter, labelColor, spinnerStep_);
    } else if (!labelView_) {
        painter.setFont(toQFont(look.labelFont));
        painter.setPen(labelColor);
        painter.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, title_);
    }
    // A look's own spinner is drawn without the label opacity, scaled from the regular diameter.
    if (look.spinnerScale) {
        painter.setOpacity(contentOpacity);
        paintSpinner(painter, content.center(), kRegularSpinnerDiameter * *look.spinnerScale, labelColor, spinnerStep_);
    }
}

void Button::mousePressEvent(QMouseEvent* event) {
    // An ignored event goes on to the parent instead of being consumed here.
    if (!acceptsClicks()) {
        event->ignore();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void Button::mouseReleaseEvent(QMouseEvent* event) {
    if (!acceptsClicks()) {
        // A press that began before the clicks were shut off ends without a click.
        setDown(false);
        event->ignore();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void Button::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!acceptsClicks()) {
        event->ignore();
        return;
    }
    QAbstractButton::mouseDoubleClickEvent(event);
}

void Button::keyPressEvent(QKeyEvent* event) {
    if (!acceptsClicks()) {
        event->ignore();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void Button::focusInEvent(QFocusEvent* event) {
    // Only Tab and Backtab count as keyboard focus; mouse and programmatic focus show no ring.
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

}  // namespace componentkit
