#pragma once

// A horizontal value slider drawn by itself: a thin track, a filled part up to the thumb, a
// slim upright thumb, and an optional value label. A press anywhere on the track strip moves
// the thumb there; the caller's value is written when the press ends, not while it moves.
// From the keyboard, as Qt's sliders: the arrows move it by a step (a hundredth of the range
// without one), Page Up and Page Down by ten, Home and End to the ends. Screen readers see a
// slider with its value and range.

#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Animator.h"
#include "ComponentKit/Binding.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/SpacingScale.h"
#include "ComponentKit/StyleEnums.h"
#include "ComponentKit/TypographyScale.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <concepts>
#include <optional>
#include <string>

namespace componentkit {

// A grid step that is zero, negative or not finite is no grid at all.
template <std::floating_point T>
bool isUsableStep(const std::optional<T>& step) {
    return step && std::isfinite(*step) && *step > 0;
}

// The value under a pointer `x` points into a strip `width` wide: the position's share of the
// strip (0 to 1), scaled into the range, rounded to the nearest multiple of `step` (counted
// from zero, halves away from zero), then kept inside the range.
template <std::floating_point T>
T sliderValue(double x, double width, T lower, T upper, const std::optional<T>& step) {
    double share = x / width;
    if (!(share > 0)) share = 0;  // NaN too
    if (share > 1) share = 1;
    T raw = lower + T(share) * (upper - lower);
    if (isUsableStep(step)) raw = std::round(raw / *step) * *step;
    return std::min(std::max(raw, lower), upper);
}

// `value` with `precision` digits after a full stop, whatever the locale; a negative
// precision counts as none. Then one blank and the unit, when there is one.
std::string sliderValueText(double value, int precision, const std::optional<std::string>& unit);

struct ControlSliderTokens {
    double borderOpacity = 0.08;
    double borderWidth = 0.8;
    double fillOpacity = 0.05;
    double inlineCornerRadius = 6;
    double inlinePaddingH = 8;
    double inlinePaddingV = 4;
    SpacingScale spacing = SpacingScale::standard();
    Animation animation;
    Animation motionInteractive;
    SliderDisplayStyle style = SliderDisplayStyle::modern;
    double trackHeight = 4;
    double thumbHeight = 18;
    TypographyScale typography = TypographyScale::standard();

    static ControlSliderTokens read(EnvReader& env);
};

struct ControlSliderLook {
    double stripHeight = 22;
    double trackThickness = 0;
    Color trackColor;
    std::optional<Color> filledColor;  // absent in the minimal style
    double thumbHeight = 0;
    Color thumbColor;
    Shadow thumbShadow;
    double thumbScaleX = 1;
    double thumbScaleY = 1;
    double gap = 0;  // between strip and label
    // The label, when shown.
    std::optional<TextLook> label;
    double labelMinTextWidth = 0;
    double labelPaddingH = 0;
    double labelPaddingV = 0;
    ShapeLook labelShape;
    friend bool operator==(const ControlSliderLook&, const ControlSliderLook&) = default;
};

ControlSliderLook controlSliderLook(const ControlSliderTokens& tokens, bool dragging, bool hovering,
                                    const std::optional<std::string>& labelText);

// The thumb's centre along a strip `width` wide: from half the track's thickness at share 0
// to the far end less that at share 1; shares outside 0 to 1 land beyond the ends.
inline double sliderThumbCentre(double fraction, double width, double thickness) {
    return thickness / 2 + fraction * (width - thickness);
}

class FocusRing;

class ControlSlider final : public QWidget, public AccessibleControl {
    Q_OBJECT

public:
    // `step` absent: any value of the range. `precision` is the label's digits after the point.
    ControlSlider(Binding<double> value, double lower, double upper, std::optional<double> step,
                  std::optional<std::string> unit, bool showValue, int precision, QWidget* parent = nullptr);

    bool isDragging() const { return dragging_; }
    bool isHovering() const { return hovering_; }
    // The value drawn now: the dragged one during a drag, else the bound one.
    double displayValue() const;
    // The display value's share of the range; 0 for a single-point range; not limited to 0..1.
    double fraction() const;
    std::string valueText() const;
    // The part that takes presses, in the slider's coordinates.
    QRectF stripRect();

    ControlSliderLook look();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessible::Role accessibleRole() override { return QAccessible::Slider; }
    QString accessibleValueText() override;
    std::optional<AccessibleRange> accessibleRange() override;
    void setAccessibleCurrentValue(double value) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void dragChanged(double x);
    void dragEnded();
    void setHovering(bool hovering);
    double labelWidth();

    Binding<double> value_;
    double lower_;
    double upper_;
    std::optional<double> step_;
    std::optional<std::string> unit_;
    bool showValue_;
    int precision_;
    EnvReader* env_;
    bool dragging_ = false;
    bool hovering_ = false;
    double dragValue_;
    Animator dragMotion_;
    Animator hoverMotion_;
    FocusRing* ring_ = nullptr;
};

}  // namespace componentkit
