#pragma once

// A compact integer stepper: a small minus button, the formatted value and a small plus button
// in one line. Each press moves the caller's value by the step once, at press-down, and a step
// that would cross a bound lands on it. A button whose direction is used up is dimmed and
// takes neither hover nor presses.

#include "ComponentKit/Animation.h"
#include "ComponentKit/Binding.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/SpacingScale.h"
#include "ComponentKit/TypographyScale.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

namespace componentkit {

// value ∓ step, saturated at the limits of 64 bits, then kept on the range's side: a step
// past the bound lands on it. A value already beyond the bound is not pulled to it.
std::int64_t inlineSteppedDown(std::int64_t value, std::int64_t step, std::int64_t lower);
std::int64_t inlineSteppedUp(std::int64_t value, std::int64_t step, std::int64_t upper);

struct InlineStepperTokens {
    double inlineCornerRadius = 6;
    double borderWidth = 0.8;
    double borderOpacity = 0.08;
    double fillOpacity = 0.05;
    Animation motionFast = Animation::easeOut(0.1);
    double buttonSize = 18;  // stepperButtonSize
    SpacingScale spacing = SpacingScale::standard();
    TypographyScale typography = TypographyScale::standard();

    static InlineStepperTokens read(EnvReader& env);
};

// One button; `hover` and `press` run from 0 to 1 while they animate, and a press outweighs a
// hover.
struct InlineStepButtonLook {
    double size = 0;
    ShapeLook shape;
    std::string symbol;
    Font symbolFont;
    Color symbolColor;
    double opacity = 1;
    double scale = 1;
    friend bool operator==(const InlineStepButtonLook&, const InlineStepButtonLook&) = default;
};

InlineStepButtonLook inlineStepButtonLook(const InlineStepperTokens& tokens, const std::string& symbol, bool enabled,
                                          double hover, double press);

struct InlineStepperValueLook {
    TextLook text;
    double minimumWidth = 28;
    friend bool operator==(const InlineStepperValueLook&, const InlineStepperValueLook&) = default;
};

InlineStepperValueLook inlineStepperValueLook(const InlineStepperTokens& tokens, std::string text);

class InlineStepButton;
class InlineStepperValue;

class InlineStepper final : public QWidget {
    Q_OBJECT

public:
    using Format = std::function<std::string(std::int64_t)>;

    // Without a format the value shows as its decimal digits, a hyphen-minus before a negative
    // value and no grouping.
    InlineStepper(Binding<std::int64_t> value, std::int64_t lower, std::int64_t upper, std::int64_t step = 1,
                  Format format = {}, QWidget* parent = nullptr);

    void decrement();
    void increment();
    bool canDecrement() const { return lower_ < value_.get(); }
    bool canIncrement() const { return value_.get() < upper_; }
    std::string valueText() const { return format_(value_.get()); }

    QWidget* decrementButton() const;
    QWidget* incrementButton() const;
    QWidget* valueLabel() const;
    // The look of each button as it stands now.
    InlineStepButtonLook decrementLook() const;
    InlineStepButtonLook incrementLook() const;

    // Shows the bound value again after someone else wrote it.
    void refresh();

private:
    Binding<std::int64_t> value_;
    std::int64_t lower_;
    std::int64_t upper_;
    std::int64_t step_;
    Format format_;
    EnvReader* env_;
    InlineStepButton* decrement_;
    InlineStepperValue* valueLabel_;
    InlineStepButton* increment_;
};

}  // namespace componentkit
