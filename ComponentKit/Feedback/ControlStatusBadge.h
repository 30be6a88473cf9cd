#pragma once

// A small capsule that shows a short status in a tint colour, with an optional symbol before
// the text. It has no state and takes no input. Its text keeps the tint where the tint reads
// on the capsule, and is darkened (or, in the dark scheme, lightened) just enough where not.

#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/SpacingScale.h"

#include <QWidget>

#include <optional>
#include <string>

namespace componentkit {

struct StatusBadgeTokens {
    double borderWidth = 0.8;
    double fillOpacity = 0.05;
    double borderOpacity = 0.08;
    SpacingScale spacing = SpacingScale::standard();
    // The scheme the text must read in.
    ColorContext colors;

    static StatusBadgeTokens read(EnvReader& env);
};

struct StatusBadgeLook {
    ShapeLook capsule;  // corner radius: half the height, whatever it is
    double paddingH = 0;
    double paddingV = 0;
    double gap = 0;     // between symbol and text
    std::optional<std::string> symbol;
    Font symbolFont;
    Color symbolColor;
    TextLook label;
    friend bool operator==(const StatusBadgeLook&, const StatusBadgeLook&) = default;
};

StatusBadgeLook statusBadgeLook(const StatusBadgeTokens& tokens, const std::string& label, const Color& tint,
                                const std::optional<std::string>& icon);

// Read by screen readers as static text: its label.
class ControlStatusBadge final : public QWidget, public AccessibleControl {
    Q_OBJECT

public:
    // `icon` names a system symbol.
    ControlStatusBadge(std::string label, Color tint, std::optional<std::string> icon = std::nullopt,
                       QWidget* parent = nullptr);

    StatusBadgeLook look();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QAccessible::Role accessibleRole() override { return QAccessible::StaticText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string label_;
    Color tint_;
    std::optional<std::string> icon_;
    EnvReader* env_;
};

}  // namespace componentkit
