/*
 * Provides three Qt button widgets for onboarding screens, plus the pure functions that compute
 * how they look. onboardingButtonLook turns a style and an enabled/pressed state into font,
 * padding, fill, stroke, scale and opacity. OnboardingButton recomputes that target whenever its
 * state changes and drives three animators toward it. Its paintEvent reads the animated values
 * back through presentedLook. The back button fades in and out through a presence animator and
 * hides once fully faded. The text button paints a fixed TextLook. All three click on Enter via
 * clickOnEnter and paint a FocusRing.
 */
#include "Orvane/Onboarding/OnboardingButtons.h"

#include "ComponentKit/Accessibility/ControlKeys.h"
#include "ComponentKit/Accessibility/FocusRing.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/QtFrameClock.h"
#include "ComponentKit/Tokens.h"
#include "Orvane/Onboarding/OnboardingPalette.h"
#include "Orvane/Onboarding/OnboardingText.h"

#include <QEvent>
#include <QKeyEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace orvane::onboarding {

using namespace componentkit;

// Starts from shared defaults that each style may override: vertical padding 10, corner radius 10
// and a 0.08 s ease-out press motion. Primary and permissionGrant dim when disabled and shrink to
// 0.985 only when enabled and pressed. Hero ignores enabled. Secondary has no fill, so its fill
// alpha animates to 0, and it shows a press by dropping opacity to 0.72 instead of scaling.
OnboardingButtonLook onboardingButtonLook(OnboardingButtonStyle style, const TypographyScale& typography,
                                          const SpacingScale& spacing, const OnboardingButtonState& state) {
    OnboardingButtonLook look;
    look.paddingV = 10;
    look.cornerRadius = 10;
    look.pressMotion = Animation::easeOut(0.08);
    switch (style) {
        case OnboardingButtonStyle::primary:
            look.font = Font::system(typography.bodySize, FontWeight::semibold);
            look.labelColor = Color::black(state.enabled ? 1.0 : 0.45);
            look.paddingH = 20;
            look.fillsWidth = true;
            look.fill = Color::white(!state.enabled ? 0.35 : state.pressed ? 0.84 : 0.92);
            look.scale = state.enabled && state.pressed ? 0.985 : 1.0;
            break;
        case OnboardingButtonStyle::secondary:
            look.font = Font::system(typography.bodySize, FontWeight::medium);
            look.labelColor = OnboardingPalette::foregroundSubtle;
            look.paddingH = spacing.lg;
            look.stroke = StrokeLook{OnboardingPalette::borderSubtle, 1};
            look.opacity = state.pressed ? 0.72 : 1.0;
            break;
        case OnboardingButtonStyle::permissionGrant:
            look.font = Font::system(typography.bodySize, FontWeight::semibold);
            look.labelColor = Color::white();
            look.paddingH = 18;
            look.fillsWidth = true;
            look.fill = Color::accent().opacity(!state.enabled ? 0.38 : state.pressed ? 0.75 : 0.88);
            look.scale = state.enabled && state.pressed ? 0.985 : 1.0;
            break;
        case OnboardingButtonStyle::hero:
            look.font = Font::system(typography.headlineSize, FontWeight::semibold);
            look.labelColor = Color::black();
            look.paddingH = spacing.xl;
            look.paddingV = 13;
            look.capsule = true;
            look.fill = Color::white(state.pressed ? 0.84 : 0.92);
            look.scale = state.pressed ? 0.97 : 1.0;
            look.pressMotion = Animation::easeOut(0.1);
            break;
    }
    return look;
}

// The env_ callback re-syncs without animation and asks for a new layout, since typography and
// spacing feed both size and look.
OnboardingButton::OnboardingButton(OnboardingButtonStyle style, QString title, QWidget* parent)
    : QAbstractButton(parent),
      style_(style),
      title_(std::move(title)),
      env_(this, [this] {
          // No animation here: an environment change is not a press.
          sync(false);
          updateGeometry();
      }),
      ring_(new FocusRing(this)),
      scale_(frameClockFor(this), 1),
      opacity_(frameClockFor(this), 1),
      fillAlpha_(frameClockFor(this), 0) {
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(title_);
    // Every animator tick repaints, so paintEvent always sees the current animated values.
    for (Animator* animator : {&scale_, &opacity_, &fillAlpha_}) animator->setOnChange([this](double) { update(); });
    // Pressed and released are the only calls to sync(true), so they are the only path that
    // animates.
    connect(this, &QAbstractButton::pressed, this, [this] { sync(true); });
    connect(this, &QAbstractButton::released, this, [this] { sync(true); });
    shown_ = state();
    // The animators start at scale 1, opacity 1 and fill alpha 0. This jump puts them at the real
    // target before the first paint.
    sync(false);
    // Styles with fillsWidth (primary, permissionGrant) stretch horizontally. The others keep
    // their sizeHint width.
    setSizePolicy(targetLook().fillsWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void OnboardingButton::setTitle(QString title) {
    // An unchanged title skips the relayout and repaint.
    if (title == title_) return;
    title_ = std::move(title);
    setAccessibleName(title_);
    updateGeometry();
    update();
}

// Reads shown_, the state last applied by sync, rather than live state(), so size and paint match
// what the animators were driven toward.
OnboardingButtonLook OnboardingButton::targetLook() const {
    return onboardingButtonLook(style_, env_(env::typography), env_(env::spacing), shown_);
}

// Keeps the target's font, colours and padding, but swaps in the animated scale, opacity and fill
// alpha.
OnboardingButtonLook OnboardingButton::presentedLook() const {
    OnboardingButtonLook look = targetLook();
    look.scale = scale_.value();
    look.opacity = opacity_.value();
    if (look.fill) {
        Color fill = *look.fill;
        // Passes the ratio of animated alpha to target alpha. For example, a target alpha of 0.88
        // with the animator at 0.80 gives 0.80/0.88 ≈ 0.91. A zero target alpha gives 0 instead of
        // dividing by zero.
        look.fill = fill.opacity(fill.alpha() > 0 ? fillAlpha_.value() / fill.alpha() : 0);
    }
    return look;
}

void OnboardingButton::sync(bool animated) {
    OnboardingButtonState now = state();
    // Only a change of the pressed state animates; anything else lands at once.
    bool pressChange = animated && now.pressed != shown_.pressed;
    shown_ = now;
    OnboardingButtonLook target = targetLook();
    FrameClock& clock = frameClockFor(this);
    auto move = [&](Animator& animator, double to) {
        // Each animator is re-attached to this widget's current frame clock before it moves.
        animator.setClock(clock);
        if (pressChange) {
            animator.animateTo(to, target.pressMotion);
        } else {
            animator.jumpTo(to);
        }
    };
    move(scale_, target.scale);
    move(opacity_, target.opacity);
    // Styles without a fill drive fill alpha to 0.
    move(fillAlpha_, target.fill ? target.fill->alpha() : 0);
    update();
}

bool OnboardingButton::event(QEvent* event) {
    // The base class runs first, so isEnabled() already holds the new value when sync reads
    // state().
    bool handled = QAbstractButton::event(event);
    if (event->type() == QEvent::EnabledChange) sync(false);
    return handled;
}

// Text advance plus padding on each side, rounded up. For example, an 80 px title with paddingH 20
// gives width 120, and a 17 px line height with paddingV 10 gives height 37.
QSize OnboardingButton::sizeHint() const {
    OnboardingButtonLook look = targetLook();
    QFontMetricsF metrics(toQFont(look.font));
    double width = metrics.horizontalAdvance(title_) + 2 * look.paddingH;
    double height = metrics.height() + 2 * look.paddingV;
    return {int(std::ceil(width)), int(std::ceil(height))};
}

// Equal to sizeHint, so layouts never squeeze the label below its padded text size.
QSize OnboardingButton::minimumSizeHint() const { return sizeHint(); }

void OnboardingButton::paintEvent(QPaintEvent*) {
    OnboardingButtonLook look = presentedLook();
    ColorContext colors = ColorContext::read(env_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QRectF bounds = rect();
    // Scaling comes before any drawing, so fill, stroke, ring and label all shrink together on
    // press.
    scaleAbout(painter, bounds, look.scale);
    painter.setOpacity(look.opacity);
    // A capsule's radius is half its height, which gives fully round ends at any size.
    double radius = look.capsule ? bounds.height() / 2 : look.cornerRadius;
    if (look.fill) fillRoundedRect(painter, bounds, radius, toQColor(*look.fill, colors));
    if (look.stroke) strokeInside(painter, bounds, radius, look.stroke->width, toQColor(look.stroke->color, colors));
    ring_->paint(painter, bounds, radius);
    painter.setFont(toQFont(look.font));
    painter.setPen(toQColor(look.labelColor, colors));
    // The label is centred inside the padded box on a single line.
    painter.drawText(bounds.adjusted(look.paddingH, look.paddingV, -look.paddingH, -look.paddingV),
                     Qt::AlignCenter | Qt::TextSingleLine, title_);
}

void OnboardingButton::keyPressEvent(QKeyEvent* event) {
    if (!clickOnEnter(this, event)) QAbstractButton::keyPressEvent(event);
}

// Shared press dimming for the back and text buttons: 0.7 while down.
double plainButtonContentOpacity(bool pressed) { return pressed ? 0.7 : 1.0; }

// The diameter of 30 matches the fixed 30×30 size set in the back button's constructor.
BackButtonLook backButtonLook(const TypographyScale& typography) {
    return {
        .symbol = "chevron.left",
        .symbolFont = Font::system(typography.bodySize, FontWeight::semibold),
        .symbolColor = OnboardingPalette::foreground.opacity(0.95),
        .diameter = 30,
        .fill = OnboardingPalette::surface.opacity(0.85),
        .stroke = {OnboardingPalette::borderSubtle.opacity(0.85), 1},
    };
}

OnboardingBackButton::OnboardingBackButton(QWidget* parent)
    : QAbstractButton(parent), ring_(new FocusRing(this)), presence_(frameClockFor(this), 1) {
    setFixedSize(30, 30);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Back"));
    presence_.setOnChange([this](double value) {
        // Hides only once the value rests at 0, so the button stays shown while it fades out.
        if (value == 0 && !presence_.isAnimating()) hide();
        update();
    });
}

void OnboardingBackButton::setPresent(bool present) {
    // Repeating the current state does nothing, and a running animation is not restarted.
    if (present == present_) return;
    present_ = present;
    // An absent button lets clicks pass through, even while it is still visible and fading.
    setAttribute(Qt::WA_TransparentForMouseEvents, !present);
    // While it fades away it is no Tab stop either.
    setFocusPolicy(present ? Qt::TabFocus : Qt::NoFocus);
    // Focus is moved on so it does not stay on a button that is going away.
    if (!present && hasFocus()) focusNextChild();
    // It is shown before animating, so a fade-in starts from a visible widget.
    if (present) show();
    presence_.setClock(frameClockFor(this));
    // Off screen there is nothing to watch: the button lands in its new state at once.
    if (window()->isVisible()) {
        presence_.animateTo(present ? 1 : 0, Animation::spring(0.18, 1.0));
    } else {
        presence_.jumpTo(present ? 1 : 0);
    }
}

void OnboardingBackButton::paintEvent(QPaintEvent*) {
    BackButtonLook back = look();
    ColorContext colors = ColorContext::read(env_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Presence and press dimming multiply. For example, halfway through a fade while pressed gives
    // 0.5 × 0.7 = 0.35.
    painter.setOpacity(presence_.value() * plainButtonContentOpacity(isDown()));
    // The circle is centred in the widget rect, whatever size the layout gives.
    QRectF circle(0, 0, back.diameter, back.diameter);
    circle.moveCenter(QRectF(rect()).center());
    fillRoundedRect(painter, circle, back.diameter / 2, toQColor(back.fill, colors));
    strokeInside(painter, circle, back.diameter / 2, back.stroke.width, toQColor(back.stroke.color, colors));
    paintSymbol(painter, circle, back.symbol, back.symbolFont.size, toQColor(back.symbolColor, colors));
    ring_->paint(painter, circle, back.diameter / 2);
}

void OnboardingBackButton::keyPressEvent(QKeyEvent* event) {
    if (!clickOnEnter(this, event)) QAbstractButton::keyPressEvent(event);
}

OnboardingTextButton::OnboardingTextButton(TextLook look, QWidget* parent)
    : QAbstractButton(parent), ring_(new FocusRing(this)), look_(std::move(look)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QString::fromStdString(look_.text));
}

// Text size rounded up, plus 3 px on every side so the focus ring is not clipped.
QSize OnboardingTextButton::sizeHint() const {
    QFontMetricsF metrics(toQFont(look_.font));
    // Room round the text for the focus ring.
    constexpr int kRingRoom = 3;
    return {int(std::ceil(metrics.horizontalAdvance(QString::fromStdString(look_.text)))) + 2 * kRingRoom,
            int(std::ceil(metrics.height())) + 2 * kRingRoom};
}

void OnboardingTextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(plainButtonContentOpacity(isDown()));
    painter.setFont(toQFont(look_.font));
    painter.setPen(toQColor(look_.color, ColorContext::read(env_)));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(look_.text));
    // A small fixed radius for the ring, since this button has no shape of its own.
    constexpr double kRingRadius = 3;
    ring_->paint(painter, QRectF(rect()), kRingRadius);
}

// Enter clicks the button; any other key goes to the base class.
void OnboardingTextButton::keyPressEvent(QKeyEvent* event) {
    if (!clickOnEnter(this, event)) QAbstractButton::keyPressEvent(event);
}

}  // namespace orvane::onboarding
