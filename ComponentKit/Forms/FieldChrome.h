#pragma once

// The chrome around a text field: a rounded fill and an inner border that strengthen, thicken
// and take the tint colour while the field has keyboard focus. The search bar and the text
// field share it with their own factors.

#include "ComponentKit/Animator.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"

#include <QRectF>

class QPainter;
class QWidget;

namespace componentkit {

struct ColorContext;

struct FieldChromeFactors {
    double restFill;        // times fillOpacity, unfocused
    double focusedFill;     // times fillOpacity, focused
    double restBorder;      // times borderOpacity, unfocused
    double focusedTint;     // opacity of the tint border while focused
};

inline constexpr FieldChromeFactors kSearchBarChrome{2, 4, 1, 0.8};
inline constexpr FieldChromeFactors kTextFieldChrome{3, 5, 2, 0.9};

struct FieldChromeTokens {
    double cornerRadius = 10;
    double fillOpacity = 0.05;
    double borderOpacity = 0.08;
    double borderWidth = 0.8;
    Color tint = Color::accent();
};

// The fill and the border; the focused border is twice as wide.
ShapeLook fieldChromeLook(const FieldChromeFactors& factors, const FieldChromeTokens& tokens, bool focused);

// Follows a focus flag with an animation and paints the chrome part way between its looks.
class FieldChromeMotion {
public:
    explicit FieldChromeMotion(QWidget* owner);

    // Animates towards the new flag's look with `animation`.
    void setFocused(bool focused, const Animation& animation);
    // 0 unfocused, 1 focused.
    double progress() const { return animator_.value(); }

    void paint(QPainter& painter, const QRectF& rect, const ShapeLook& rest, const ShapeLook& focused,
               const ColorContext& colors) const;

private:
    QWidget* owner_;
    Animator animator_;
};

}  // namespace componentkit
