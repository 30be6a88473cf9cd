/*
 * Draws and drives the stepper through the Model's closures, which alone read and write the bound
 * value. look() combines environment tokens, the model's text and its two canStep answers.
 * sizeHint, the button squares and paintEvent all derive their geometry from that look, so hit
 * areas match what is painted. Mouse, keyboard and accessibility input ends either in click(),
 * which steps only an open direction, or in the model's set. After that the widget repaints and
 * refreshes its accessible description.
 */
#include "SettingsKitUI/SettingsInlineStepper.h"

#include "ComponentKit/Accessibility/ControlKeys.h"
#include "ComponentKit/Accessibility/FocusRing.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/Pickers/TextDrawing.h"
#include "ComponentKit/Tokens.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace settingskitui {

using namespace componentkit;

namespace {

// The stepper's own constants; no token sets them.
constexpr double kPadding = 3;
// The token radius is raised to this: a token of 4 gives 6, and a token of 8 stays 8.
constexpr double kMinimumCornerRadius = 6;
constexpr Font kSymbolFont = Font::system(10, FontWeight::semibold);
constexpr Font kValueFont = Font::system(12, FontWeight::medium, FontDesign::monospaced);

// A closed direction gets the secondary colour at 0.45 and is marked not enabled; an open one gets
// primary at 0.9.
StepButtonLook buttonLook(const char* symbol, bool canStep) {
    return {symbol, kSymbolFont, canStep ? Color::primary().opacity(0.9) : Color::secondary().opacity(0.45), canStep};
}

// Rounded up so the height hint grows in whole points.
double valueLineHeight() { return std::ceil(lineHeight(kValueFont)); }

}  // namespace

InlineStepperTokens InlineStepperTokens::read(EnvReader& env) {
    return {env(env::inlineCornerRadius), env(env::borderWidth), env(env::borderOpacity),
            env(env::fillOpacity),        env(env::spacing),     env(env::stepperButtonSize)};
}

InlineStepperLook inlineStepperLook(const InlineStepperTokens& t, const std::string& valueText, double valueWidth,
                                    bool canStepDown, bool canStepUp) {
    InlineStepperLook look;
    look.box.cornerRadius = std::max(t.cornerRadius, kMinimumCornerRadius);
    // The fill is twice the fill opacity token, so the default 0.05 gives 0.1.
    look.box.fill = ShapeStyle(Color::primary().opacity(t.fillOpacity * 2));
    look.box.stroke = StrokeLook{Color::primary().opacity(t.borderOpacity), t.borderWidth, StrokePlacement::inside};
    look.padding = kPadding;
    look.spacing = t.spacing.xs;
    look.buttonSize = t.buttonSize;
    look.minus = buttonLook("minus", canStepDown);
    look.plus = buttonLook("plus", canStepUp);
    look.value = TextLook{valueText, kValueFont, Color::primary().opacity(0.9)};
    look.valueWidth = valueWidth;
    return look;
}

// The template constructor in the header delegates here after turning the typed binding into a
// Model.
SettingsInlineStepper::SettingsInlineStepper(Model model, double valueWidth, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), valueWidth_(valueWidth) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // StrongFocus makes the whole stepper one focus stop; the buttons are not separate widgets.
    setFocusPolicy(Qt::StrongFocus);
    env_ = new EnvReader(this);
    ring_ = new FocusRing(this);
    adoptAccessibility(this);
    // Sets the description before any change, so the first reading already carries the unit.
    describeValue();
}

void SettingsInlineStepper::describeValue() {
    const QString text = QString::fromStdString(model_.text());
    // The text is compared first, so an unchanged value does not set the description again.
    if (accessibleDescription() != text) setAccessibleDescription(text);
}

InlineStepperLook SettingsInlineStepper::look() {
    return inlineStepperLook(InlineStepperTokens::read(*env_), model_.text(), valueWidth_,
                             model_.canStep(StepDirection::down), model_.canStep(StepDirection::up));
}

void SettingsInlineStepper::refresh() {
    update();
    describeValue();
}

void SettingsInlineStepper::stepDown() { click(StepDirection::down); }
void SettingsInlineStepper::stepUp() { click(StepDirection::up); }

void SettingsInlineStepper::click(StepDirection direction) {
    // A button is disabled while its direction is at its bound, or while the stepper is.
    if (!isEnabled() || !model_.canStep(direction)) return;
    model_.step(direction);
    update();
    describeValue();
    notifyAccessibleValue(this);
}

void SettingsInlineStepper::keyPressEvent(QKeyEvent* event) {
    std::optional<int> steps = stepperSteps(event);
    if (!steps) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Each step is a click: a page stops at the bound like ten clicks would.
    const StepDirection direction = *steps > 0 ? StepDirection::up : StepDirection::down;
    // With step 1, upper bound 100 and value 95, Page Up makes five clicks to reach 100; canStep
    // then turns false and the loop ends early.
    for (int i = 0; i < std::abs(*steps) && model_.canStep(direction); ++i) click(direction);
}

std::vector<AccessibleItem> SettingsInlineStepper::accessibleItems() {
    const bool enabled = isEnabled();
    // Minus comes first and plus second; pressAccessibleItem relies on this order. Each item is
    // offered as enabled only when both the widget is enabled and the model can step that way.
    return {{QStringLiteral("Decrease"), QAccessible::Button, minusRect(), false, false,
             enabled && model_.canStep(StepDirection::down)},
            {QStringLiteral("Increase"), QAccessible::Button, plusRect(), false, false,
             enabled && model_.canStep(StepDirection::up)}};
}

void SettingsInlineStepper::pressAccessibleItem(int index) {
    // Index 0 is minus; every other index is treated as plus.
    click(index == 0 ? StepDirection::down : StepDirection::up);
}

std::optional<AccessibleRange> SettingsInlineStepper::accessibleRange() {
    // The stored range carries the lower bound as its value, so the current value is filled in on
    // each call.
    AccessibleRange range = model_.range;
    range.value = model_.value();
    return range;
}

void SettingsInlineStepper::setAccessibleCurrentValue(double value) {
    // The model ignores values outside the range, but the repaint and the notification happen
    // either way.
    model_.set(value);
    update();
    describeValue();
    notifyAccessibleValue(this);
}

QRectF SettingsInlineStepper::minusRect() {
    const InlineStepperLook current = look();
    // Each button is a square centred vertically: a height of 24 and a size of 18 put its top at
    // 3.
    return QRectF(current.padding, (height() - current.buttonSize) / 2, current.buttonSize, current.buttonSize);
}

QRectF SettingsInlineStepper::plusRect() {
    const InlineStepperLook current = look();
    // The plus button starts after the padding, minus, value column and a spacing on each side of
    // it. With padding 3, button 18, an xs spacing of 4 and value width 42, that is 3 + 18 + 8 +
    // 42 = 71.
    const double left = current.padding + current.buttonSize + 2 * current.spacing + current.valueWidth;
    return QRectF(left, (height() - current.buttonSize) / 2, current.buttonSize, current.buttonSize);
}

QSize SettingsInlineStepper::sizeHint() const {
    const InlineStepperLook current = const_cast<SettingsInlineStepper*>(this)->look();
    // With the same numbers the width is 6 + 36 + 8 + 42 = 92. The height is twice the padding
    // plus the larger of the button size and the value's line height.
    const double width = 2 * current.padding + 2 * current.buttonSize + 2 * current.spacing + current.valueWidth;
    const double height = 2 * current.padding + std::max(current.buttonSize, valueLineHeight());
    return QSize(int(std::ceil(std::max(width, 0.0))), int(std::ceil(std::max(height, 0.0))));
}

void SettingsInlineStepper::paintEvent(QPaintEvent*) {
    const InlineStepperLook current = look();
    const ColorContext colors = ColorContext::read(*env_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintShape(painter, QRectF(rect()), current.box, colors);

    // The symbol names from buttonLook are drawn into the same squares that the mouse and
    // accessibility code hit-test.
    for (const auto& [square, button] : {std::pair{minusRect(), current.minus}, std::pair{plusRect(), current.plus}}) {
        drawSymbol(painter, square, button.symbol, button.font, toQColor(button.color, colors));
    }
    // The value column spans the full height between the two buttons' spacings, and its text is
    // centred in it.
    const QRectF value(current.padding + current.buttonSize + current.spacing, 0, current.valueWidth, height());
    drawLine(painter, value, current.value.text, current.value.font, toQColor(current.value.color, colors),
             Qt::AlignCenter);
    // The focus ring is painted last, over the box, with the box's corner radius.
    ring_->paint(painter, QRectF(rect()), current.box.cornerRadius);
}

void SettingsInlineStepper::mousePressEvent(QMouseEvent* event) {
    // Every press first clears the armed direction, so a non-left press, or one outside both
    // squares, leaves nothing armed.
    pressed_.reset();
    if (event->button() != Qt::LeftButton) return;
    if (minusRect().contains(event->position())) pressed_ = StepDirection::down;
    else if (plusRect().contains(event->position())) pressed_ = StepDirection::up;
}

void SettingsInlineStepper::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    const StepDirection direction = *pressed_;
    pressed_.reset();
    // Only the square that was pressed counts: pressing minus and releasing over plus does
    // nothing.
    const QRectF square = direction == StepDirection::down ? minusRect() : plusRect();
    // One step per click; holding does not repeat.
    if (square.contains(event->position())) click(direction);
}

}  // namespace settingskitui
