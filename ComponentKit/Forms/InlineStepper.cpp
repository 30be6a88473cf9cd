/*
 * Implements the stepper as two InlineStepButton squares around an InlineStepperValue in one row.
 * A press calls the stepper's decrement or increment, which writes the bound value with
 * saturating, bound-clamped arithmetic. refresh then re-checks each button's enabled predicate and
 * hands the new text to the value widget, which cross-fades. Looks are rebuilt from environment
 * tokens at each paint and size query, with hover and press progress taken from each button's
 * motions.
 */
#include "ComponentKit/Forms/InlineStepper.h"

#include "ComponentKit/Animator.h"
#include "ComponentKit/Forms/FormSupport.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/QtFrameClock.h"
#include "ComponentKit/SymbolRegistry.h"
#include "ComponentKit/Tokens.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace componentkit {

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// On overflow the sign of b gives the direction: a = kMax − 1 with b = 5 gives kMax.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? kMax : kMin;
}

// Subtraction overflows upward only when b is negative: 0 − kMin gives kMax, and kMin + 1 − 5
// gives kMin.
std::int64_t saturatingSub(std::int64_t a, std::int64_t b) {
    std::int64_t difference;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    return b < 0 ? kMax : kMin;
}

}  // namespace

// Example: value 3, step 5, lower 0 gives 3 − 5 = −2, and the max with 0 lands on 0.
std::int64_t inlineSteppedDown(std::int64_t value, std::int64_t step, std::int64_t lower) {
    return std::max(saturatingSub(value, step), lower);
}

std::int64_t inlineSteppedUp(std::int64_t value, std::int64_t step, std::int64_t upper) {
    return std::min(saturatingAdd(value, step), upper);
}

// Aggregate initialisation fills the fields in declaration order, so these reads must stay in the
// struct's order.
InlineStepperTokens InlineStepperTokens::read(EnvReader& env) {
    return {env(env::inlineCornerRadius), env(env::borderWidth),       env(env::borderOpacity), env(env::fillOpacity),
            env(env::motionFast),         env(env::stepperButtonSize), env(env::spacing),       env(env::typography)};
}

InlineStepButtonLook inlineStepButtonLook(const InlineStepperTokens& tokens, const std::string& symbol, bool enabled,
                                          double hover, double press) {
    InlineStepButtonLook look;
    look.size = tokens.buttonSize;
    // With the default radius, 6 × 0.6 gives 3.6.
    look.shape.cornerRadius = tokens.inlineCornerRadius * 0.6;
    // Hover moves the fill factor from 2 to 3.5, and press then pulls it towards 5 whatever the
    // hover is. Hover 1 with press 0.5 gives 4.25, so the fill is 0.05 × 4.25 ≈ 0.21.
    const double factor = mixValues(mixValues(2, 3.5, hover), 5, press);
    look.shape.fill = Color::primary().opacity(tokens.fillOpacity * factor);
    look.shape.stroke = StrokeLook{Color::primary().opacity(tokens.borderOpacity), tokens.borderWidth};
    look.symbol = symbol;
    look.symbolFont = Font::system(tokens.typography.microSize, FontWeight::semibold);
    // A disabled symbol also sits under the painter opacity of 0.4 set in paintEvent, so it draws
    // at 0.4 × 0.4 = 0.16 of full.
    look.symbolColor = Color::primary().opacity(enabled ? 0.85 : 0.4);
    look.opacity = enabled ? 1.0 : 0.4;
    // At full press the button shrinks to 88%; paintEvent scales it about its centre.
    look.scale = mixValues(1, 0.88, press);
    return look;
}

InlineStepperValueLook inlineStepperValueLook(const InlineStepperTokens& tokens, std::string text) {
    // Monospaced digits keep the width steady as the value changes; 28 is the minimum width.
    return {TextLook{std::move(text), Font::system(tokens.typography.labelSize, FontWeight::medium, FontDesign::monospaced),
                     Color::primary()},
            28};
}

// A small square that acts once when pressed; holding it does not repeat.
class InlineStepButton final : public QWidget {
public:
    InlineStepButton(std::string symbol, std::function<bool()> enabled, std::function<void()> action, QWidget* parent)
        : QWidget(parent),
          symbol_(std::move(symbol)),
          enabled_(std::move(enabled)),
          action_(std::move(action)),
          env_(new EnvReader(this)),
          hover_(this),
          press_(this) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The accessible name comes from the symbol: "minus" is Decrement, and any other symbol is
        // Increment.
        setAccessibleName(symbol_ == "minus" ? tr("Decrement") : tr("Increment"));
        // Checked at construction, so a button that starts at its bound is already dimmed and lets
        // the pointer through.
        refreshEnabled();
    }

    InlineStepButtonLook look() const {
        return inlineStepButtonLook(InlineStepperTokens::read(*env_), symbol_, enabled_(), hover_.value(), press_.value());
    }

    // A button that cannot act lets the pointer through and forgets its hover and press.
    void refreshEnabled() {
        const bool enabled = enabled_();
        // While transparent, mouse events go to whatever lies beneath the button instead of to it.
        setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
        if (!enabled) {
            setHovering(false);
            setPressed(false);
        }
        update();
    }

    QSize sizeHint() const override {
        // Rounded up so the square is never cut short.
        const int side = ceilPoints(env_->read(env::stepperButtonSize));
        return QSize(side, side);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void enterEvent(QEnterEvent* event) override {
        if (!enabled_()) return event->ignore();
        setHovering(true);
    }
    void leaveEvent(QEvent*) override { setHovering(false); }
    void mousePressEvent(QMouseEvent* event) override {
        // The action fires on press-down, and no timer repeats it while held. After decrement or
        // increment, refresh may disable this button, which clears the press just set.
        if (event->button() != Qt::LeftButton || !enabled_()) return event->ignore();
        setPressed(true);
        action_();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Release clears the press even when no press is showing.
        if (event->button() == Qt::LeftButton) setPressed(false);
    }
    // A hidden widget gets no leave event, so hover and press are reset here.
    void hideEvent(QHideEvent*) override {
        setHovering(false);
        setPressed(false);
    }

    void paintEvent(QPaintEvent*) override {
        const InlineStepButtonLook current = look();
        ColorContext colors = ColorContext::read(*env_);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(current.opacity);
        QRectF square(0, 0, current.size, current.size);
        // The square is centred in the widget. The translate, scale, translate sequence shrinks it
        // about that centre.
        square.moveCenter(QRectF(rect()).center());
        painter.translate(square.center());
        painter.scale(current.scale, current.scale);
        painter.translate(-square.center());
        paintShape(painter, square, current.shape, colors);
        // The glyph box is a square as wide as the symbol font's size, centred in the button.
        QRectF glyph(0, 0, current.symbolFont.size, current.symbolFont.size);
        glyph.moveCenter(square.center());
        SymbolRegistry::shared().paint(painter, glyph, current.symbol, toQColor(current.symbolColor, colors));
    }

private:
    void setHovering(bool hovering) {
        hovering_ = hovering;
        hover_.follow(hovering ? 1 : 0, env_->read(env::motionFast));
    }
    void setPressed(bool pressed) {
        pressed_ = pressed;
        press_.follow(pressed ? 1 : 0, env_->read(env::motionFast));
    }

    std::string symbol_;
    std::function<bool()> enabled_;
    std::function<void()> action_;
    EnvReader* env_;
    WidgetMotion hover_;
    WidgetMotion press_;
    bool hovering_ = false;
    bool pressed_ = false;
};

// The value text, at least 28 points wide; a new value fades in over the old one.
class InlineStepperValue final : public QWidget {
public:
    // The fade starts at 1, so text shown before any change is fully visible.
    explicit InlineStepperValue(QWidget* parent) : QWidget(parent), env_(new EnvReader(this)), fade_(frameClockFor(this), 1) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        fade_.setOnChange([this](double) { update(); });
    }

    void setText(const std::string& text, bool animated) {
        // The same text returns early, so a fade already running is not restarted.
        if (text == text_) return;
        previous_ = text_;
        text_ = text;
        fade_.setClock(frameClockFor(this));
        // Animated, the fade jumps to 0 and eases to 1, cross-fading from the old text. Not
        // animated, it jumps to 1, and animating to 1 moves nothing.
        fade_.jumpTo(animated ? 0 : 1);
        fade_.animateTo(1, env_->read(env::motionFast));
        updateGeometry();
        update();
    }
    const std::string& text() const { return text_; }

    QSize sizeHint() const override {
        const InlineStepperValueLook look = inlineStepperValueLook(InlineStepperTokens::read(*env_), text_);
        QFontMetricsF metrics(toQFont(look.text.font));
        // Example: a one-digit value narrower than 28 points still asks for 28.
        return QSize(ceilPoints(std::max(look.minimumWidth, metrics.horizontalAdvance(toQString(text_)))),
                     ceilPoints(metrics.height()));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const InlineStepperTokens tokens = InlineStepperTokens::read(*env_);
        const InlineStepperValueLook look = inlineStepperValueLook(tokens, text_);
        ColorContext colors = ColorContext::read(*env_);
        QPainter painter(this);
        painter.setFont(toQFont(look.text.font));
        painter.setPen(toQColor(look.text.color, colors));
        // Clamped so an animation that overshoots cannot set an opacity outside 0 to 1.
        const double t = std::clamp(fade_.value(), 0.0, 1.0);
        const int flags = Qt::AlignCenter | Qt::TextSingleLine;
        // The previous text is drawn only while the fade runs, at the opacity the new text has not
        // yet taken.
        if (t < 1) {
            painter.setOpacity(1 - t);
            painter.drawText(QRectF(rect()), flags, toQString(previous_));
        }
        painter.setOpacity(t);
        painter.drawText(QRectF(rect()), flags, toQString(text_));
    }

private:
    EnvReader* env_;
    Animator fade_;
    std::string text_;
    std::string previous_;
};

InlineStepper::InlineStepper(Binding<std::int64_t> value, std::int64_t lower, std::int64_t upper, std::int64_t step,
                             Format format, QWidget* parent)
    : QWidget(parent), value_(std::move(value)), lower_(lower), upper_(upper), step_(step), format_(std::move(format)) {
    // Without a format, the value falls back to std::to_string.
    if (!format_) format_ = [](std::int64_t v) { return std::to_string(v); };
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The buttons call back into the stepper for both their enabled state and their action.
    decrement_ = new InlineStepButton("minus", [this] { return canDecrement(); }, [this] { decrement(); }, this);
    valueLabel_ = new InlineStepperValue(this);
    increment_ = new InlineStepButton("plus", [this] { return canIncrement(); }, [this] { increment(); }, this);
    layout->addWidget(decrement_, 0, Qt::AlignVCenter);
    layout->addWidget(valueLabel_, 0, Qt::AlignVCenter);
    layout->addWidget(increment_, 0, Qt::AlignVCenter);
    // When tokens change, the gap between the three parts is re-read from the xs spacing.
    env_ = new EnvReader(this, [this, layout] {
        layout->setSpacing(layoutPoints(env_->read(env::spacing).xs));
        updateGeometry();
        update();
    });
    layout->setSpacing(layoutPoints(env_->read(env::spacing).xs));
    // The first text appears without a fade. refresh then passes the same text, which setText
    // ignores.
    valueLabel_->setText(valueText(), false);
    refresh();
}

void InlineStepper::decrement() {
    // Example: lower 0, value 1, step 1 writes 0. refresh then disables the minus button and
    // clears its press.
    value_.set(inlineSteppedDown(value_.get(), step_, lower_));
    refresh();
}

void InlineStepper::increment() {
    value_.set(inlineSteppedUp(value_.get(), step_, upper_));
    refresh();
}

QWidget* InlineStepper::decrementButton() const { return decrement_; }
QWidget* InlineStepper::incrementButton() const { return increment_; }
QWidget* InlineStepper::valueLabel() const { return valueLabel_; }
InlineStepButtonLook InlineStepper::decrementLook() const { return decrement_->look(); }
InlineStepButtonLook InlineStepper::incrementLook() const { return increment_->look(); }

// The buttons re-check their enabled state before the value widget gets its text, so both reflect
// the same value.
void InlineStepper::refresh() {
    decrement_->refreshEnabled();
    increment_->refreshEnabled();
    valueLabel_->setText(valueText(), true);
}

}  // namespace componentkit
