#pragma once

// A compact integer stepper for settings rows: minus, the value with an optional unit, and
// plus, in one small rounded box. A click moves the bound value by one step when the result
// stays within the range (down checks only the lower bound, up only the upper one) and does
// nothing otherwise; a result beyond the integer type's limits counts as out of range. A
// button is disabled while its direction is at its bound. From the keyboard it is one stop:
// Up and Down step once, Page Up and Page Down ten times, as in a spin box; screen readers see a
// spin box with its value and its two buttons.
//
//   new SettingsInlineStepper(threshold, 100, 350, 10, 42);
//   new SettingsInlineStepper(delay, 100, 2000, 50, 64, [](int ms) { return std::to_string(ms) + " ms"; });

#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Binding.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/SpacingScale.h"

#include <QWidget>

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

namespace componentkit {
class FocusRing;
}

namespace settingskitui {

template <typename T>
concept SteppedInteger = std::integral<T> && !std::same_as<T, bool>;

// One step is a signed 64-bit stride, whatever the value's type.
using StepStride = std::int64_t;

enum class StepDirection { down, up };

// The value after one step, or nothing when it would leave the range or the type.
template <SteppedInteger T>
std::optional<T> steppedValue(T value, StepStride step, StepDirection direction, T lower, T upper) {
    T result{};
    switch (direction) {
        case StepDirection::down:
            if (__builtin_sub_overflow(value, step, &result) || result < lower) return std::nullopt;
            return result;
        case StepDirection::up:
            if (__builtin_add_overflow(value, step, &result) || result > upper) return std::nullopt;
            return result;
    }
    return std::nullopt;
}

// Whether a direction is open: the value is still above the lower or below the upper bound.
template <SteppedInteger T>
bool canStep(T value, StepDirection direction, T lower, T upper) {
    return direction == StepDirection::down ? value > lower : value < upper;
}

template <SteppedInteger T>
std::string defaultValueText(T value) {
    if constexpr (std::is_signed_v<T>) return std::to_string(static_cast<long long>(value));
    else return std::to_string(static_cast<unsigned long long>(value));
}

// The unit the callback appends, found by formatting `lower` both ways: what follows the plain
// number when the callback's text starts with it, else nothing.
template <SteppedInteger T>
std::optional<std::string> unitSuffix(T lower, const std::function<std::string(T)>& unit) {
    if (!unit) return std::nullopt;
    const std::string formatted = unit(lower);
    const std::string plain = defaultValueText(lower);
    if (formatted.compare(0, plain.size(), plain) != 0) return std::nullopt;
    return formatted.substr(plain.size());
}

struct InlineStepperTokens {
    double cornerRadius = 6;  // the inline corner radius
    double borderWidth = 0.8;
    double borderOpacity = 0.08;
    double fillOpacity = 0.05;
    componentkit::SpacingScale spacing = componentkit::SpacingScale::standard();
    double buttonSize = 18;

    static InlineStepperTokens read(componentkit::EnvReader& env);
};

struct StepButtonLook {
    std::string symbol;
    componentkit::Font font;
    componentkit::Color color;
    bool enabled = false;
    friend bool operator==(const StepButtonLook&, const StepButtonLook&) = default;
};

struct InlineStepperLook {
    componentkit::ShapeLook box;
    double padding = 0;
    double spacing = 0;     // between buttons and value
    double buttonSize = 0;  // side of each button's square
    StepButtonLook minus;
    StepButtonLook plus;
    componentkit::TextLook value;
    double valueWidth = 0;
    friend bool operator==(const InlineStepperLook&, const InlineStepperLook&) = default;
};

InlineStepperLook inlineStepperLook(const InlineStepperTokens& tokens, const std::string& valueText, double valueWidth,
                                    bool canStepDown, bool canStepUp);

class SettingsInlineStepper final : public QWidget, public componentkit::AccessibleControl {
    Q_OBJECT

public:
    // `unit` formats a value with its unit; it is asked once, here, for the unit that follows
    // the number (see unitSuffix). The range and step are taken as given.
    template <SteppedInteger T>
    SettingsInlineStepper(componentkit::Binding<T> value, T lower, T upper, StepStride step, double valueWidth,
                          std::type_identity_t<std::function<std::string(T)>> unit = {}, QWidget* parent = nullptr)
        : SettingsInlineStepper(makeModel(std::move(value), lower, upper, step, unitSuffix(lower, unit)), valueWidth,
                                parent) {}

    InlineStepperLook look();
    // Takes up a value written to the binding by someone else.
    void refresh();
    // What a click on minus or plus does.
    void stepDown();
    void stepUp();
    // The buttons' squares, in the widget's coordinates.
    QRectF minusRect();
    QRectF plusRect();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QAccessible::Role accessibleRole() override { return QAccessible::SpinBox; }
    QString accessibleValueText() override { return QString::fromStdString(model_.text()); }
    std::vector<componentkit::AccessibleItem> accessibleItems() override;
    void pressAccessibleItem(int index) override;
    std::optional<componentkit::AccessibleRange> accessibleRange() override;
    void setAccessibleCurrentValue(double value) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The bound value behind plain functions, so the widget itself is not a template.
    struct Model {
        std::function<bool(StepDirection)> canStep;
        std::function<void(StepDirection)> step;
        std::function<std::string()> text;
        componentkit::AccessibleRange range;  // its value read afresh through `value`
        std::function<double()> value;
        // Writes a value within the range; anything else is left alone.
        std::function<void(double)> set;
    };

    template <SteppedInteger T>
    static Model makeModel(componentkit::Binding<T> value, T lower, T upper, StepStride step,
                           std::optional<std::string> unit) {
        Model model;
        model.canStep = [value, lower, upper](StepDirection direction) {
            return canStep(value.get(), direction, lower, upper);
        };
        model.step = [value, lower, upper, step](StepDirection direction) {
            if (auto next = steppedValue(value.get(), step, direction, lower, upper)) value.set(*next);
        };
        model.text = [value, unit] { return defaultValueText(value.get()) + unit.value_or(""); };
        model.range = {double(lower), double(lower), double(upper), double(step)};
        model.value = [value] { return double(value.get()); };
        model.set = [value, lower, upper](double wanted) {
            if (!(wanted >= double(lower) && wanted <= double(upper))) return;
            value.set(static_cast<T>(wanted));
        };
        return model;
    }

    SettingsInlineStepper(Model model, double valueWidth, QWidget* parent);
    void click(StepDirection direction);
    // The bridge carries the value as a bare number: the description says it with its unit.
    void describeValue();

    Model model_;
    double valueWidth_;
    componentkit::EnvReader* env_;
    std::optional<StepDirection> pressed_;
    componentkit::FocusRing* ring_;
};

}  // namespace settingskitui
