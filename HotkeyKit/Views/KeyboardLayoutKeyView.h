#pragma once

// The key cap of the on-screen keyboard: a raised cap with a label, a border that shows
// selection, and a blue tint with a dot that show a mapped key. Sizes, label and marks come
// from the keyboard; the value compares by all seven fields, so a cap redraws only when one
// of them changed.

#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/Painting.h"
#include "Platform/SystemAppearance.h"

#include <QAbstractButton>

#include <optional>
#include <string>
#include <string_view>

namespace hotkeykit {

struct KeyboardLayoutKeyView {
    std::string label;
    double width = 0;
    double height = 0;  // of the cap; the view is 2 points taller
    bool isModifier = false;  // picks the size of labels of one or two characters
    bool isMapped = false;
    bool isSelected = false;
    platform::ColorScheme colorScheme = platform::ColorScheme::light;
    friend bool operator==(const KeyboardLayoutKeyView&, const KeyboardLayoutKeyView&) = default;
};

// Back to front: the base `baseOffsetY` below the top, the top with its gradient, border
// and shadow, the label; then the mapped dot in the top-trailing corner.
struct LayoutKeyCapLook {
    double width = 0;
    double height = 0;      // of the view: the cap's height + 2
    double capHeight = 0;
    double cornerRadius = 6;
    double baseOffsetY = 2;
    componentkit::Color baseColor;
    componentkit::Color topColor;  // the gradient's top; its bottom is baseColor
    componentkit::StrokeLook border;
    componentkit::Shadow shadow;
    componentkit::TextLook label;
    std::optional<componentkit::Color> dot;
    double dotDiameter = 6;
    double dotInset = 5;  // from the top and trailing edges
    friend bool operator==(const LayoutKeyCapLook&, const LayoutKeyCapLook&) = default;
};

// 9 above 7 characters, 10 for 5 to 7, 11 for 3 or 4; 12 on a modifier and 13 otherwise for
// fewer (an empty label included).
double layoutKeyLabelSize(std::string_view label, bool isModifier);

LayoutKeyCapLook layoutKeyCapLook(const KeyboardLayoutKeyView& cap);

// Paints `look` with the view's top-left corner at the origin.
void paintLayoutKeyCap(QPainter& painter, const LayoutKeyCapLook& look, const componentkit::ColorContext& colors);

// A cap that can be clicked.
class LayoutKeyButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit LayoutKeyButton(QWidget* parent = nullptr);

    const KeyboardLayoutKeyView& cap() const { return cap_; }
    // Redraws only when the cap differs from the one shown.
    void setCap(const KeyboardLayoutKeyView& cap);
    // How many times the cap changed; each change is one redraw request.
    int capChanges() const { return capChanges_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KeyboardLayoutKeyView cap_;
    int capChanges_ = 0;
    componentkit::EnvReader* env_;
};

}  // namespace hotkeykit
