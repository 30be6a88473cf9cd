#pragma once

// A stepper that moves the caller's integer up or down by a fixed step inside a closed range.
// Two styles, chosen by the `stepperDisplayStyle` token: a pill of minus, value and plus
// buttons, or a value chip, a track to drag and two round end buttons. Buttons act at
// press-down and repeat on the main loop while held. From the keyboard the stepper is one stop,
// as a spin box is: Up and Down step once, Page Up and Page Down ten times; screen readers see a
// spin box with its value, its range and its two buttons.

#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Binding.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/StyleEnums.h"
#include "Platform/MainLoop.h"

#include <QWidget>

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>

namespace componentkit {

// Step rules: the stepped value when it stays inside its bound, else nothing. A step past a
// bound is refused whole, never clamped, and so is one the value type cannot hold.
template <std::integral T, std::integral S>
std::optional<T> steppedDown(T value, S step, T lower) {
    T candidate;
    if (__builtin_sub_overflow(value, step, &candidate)) return std::nullopt;
    if (candidate < lower) return std::nullopt;
    return candidate;
}

template <std::integral T, std::integral S>
std::optional<T> steppedUp(T value, S step, T upper) {
    T candidate;
    if (__builtin_add_overflow(value, step, &candidate)) return std::nullopt;
    if (candidate > upper) return std::nullopt;
    return candidate;
}

// The value under a pointer `x` points into a track `width` wide: the position's share of the
// range's width, truncated, snapped down to the step grid that starts at the lower bound, then
// kept in the range. Nothing for a range whose width does not fit in 64 bits.
std::optional<std::int64_t> stepperTrackValue(double x, double width, std::int64_t lower, std::int64_t upper,
                                              std::int64_t step);

// Where the value sits along the range; 0 when the range has no width. Not limited to 0..1.
double stepperTrackFraction(std::int64_t value, std::int64_t lower, std::int64_t upper);

// The value, then the unit with nothing between them.
std::string stepperValueText(std::int64_t value, const std::optional<std::string>& unit);

struct PillStepButtonLook {
    Color shading;        // under the symbol, across the whole button
    Color symbolColor;
    double symbolScale = 1;
    double opacity = 1;
    friend bool operator==(const PillStepButtonLook&, const PillStepButtonLook&) = default;
};

PillStepButtonLook pillStepButtonLook(double borderOpacity, bool enabled, bool hovering, bool pressed);

struct TrackEndButtonLook {
    Color disc;
    Color ring;
    Color symbolColor;
    double scale = 1;
    double opacity = 1;
    friend bool operator==(const TrackEndButtonLook&, const TrackEndButtonLook&) = default;
};

TrackEndButtonLook trackEndButtonLook(double borderOpacity, const Color& tint, bool enabled, bool hovering,
                                      bool pressed);

// The drag track's moving parts in a track `width` by `height`.
struct StepperTrackGeometry {
    double fillWidth = 0;
    QRectF thumb;  // before the dragging stretch
    double thumbStretch = 1;
};

StepperTrackGeometry stepperTrackGeometry(double width, double height, double fraction, double borderWidth,
                                          bool dragging);

class FocusRing;

class ControlStepper final : public QWidget, public AccessibleControl {
    Q_OBJECT

public:
    // Repeats run on `loop`, which must outlive the stepper.
    ControlStepper(Binding<std::int64_t> value, std::int64_t lower, std::int64_t upper, std::int64_t step,
                   std::optional<std::string> unit, bool showValue, platform::MainLoop& loop,
                   QWidget* parent = nullptr);
    ~ControlStepper() override;

    void decrement();
    void increment();
    bool canDecrement() const { return value_.get() > lower_; }
    bool canIncrement() const { return value_.get() < upper_; }
    std::string valueText() const { return stepperValueText(value_.get(), unit_); }

    // The style shown now, and its parts; the track is null in the buttons style.
    StepperDisplayStyle displayStyle() const { return style_; }
    QWidget* decrementButton() const { return decrementButton_; }
    QWidget* incrementButton() const { return incrementButton_; }
    QWidget* track() const { return track_; }
    bool isDragging() const { return dragging_; }
    // The drag track's end buttons share one repeat timer.
    bool hasTrackRepeatTimer() const { return bool(trackTimer_); }

    // Shows the bound value again after someone else wrote it.
    void refresh();

    QAccessible::Role accessibleRole() override { return QAccessible::SpinBox; }
    QString accessibleValueText() override { return QString::fromStdString(valueText()); }
    std::vector<AccessibleItem> accessibleItems() override;
    void pressAccessibleItem(int index) override;
    bool exposesChildWidgets() override { return false; }
    std::optional<AccessibleRange> accessibleRange() override;
    void setAccessibleCurrentValue(double value) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class StepperTrack;
    friend class TrackEndButton;

    void build();
    void trackDragChanged(double x, double width);
    void trackDragEnded();
    void trackButtonPressingChanged(bool pressing, bool enabled, void (ControlStepper::*step)());
    void stopTrackTimer();

    Binding<std::int64_t> value_;
    std::int64_t lower_;
    std::int64_t upper_;
    std::int64_t step_;
    std::optional<std::string> unit_;
    bool showValue_;
    platform::MainLoop& loop_;
    EnvReader* env_;
    StepperDisplayStyle style_ = StepperDisplayStyle::buttons;
    QWidget* content_ = nullptr;
    QWidget* decrementButton_ = nullptr;
    QWidget* incrementButton_ = nullptr;
    QWidget* track_ = nullptr;
    QWidget* chip_ = nullptr;
    bool dragging_ = false;
    platform::MainLoop::Token trackTimer_;
    FocusRing* ring_ = nullptr;
};

}  // namespace componentkit
