#pragma once

// The Boolean switch, without a label of its own (the row beside it names it), its on colour
// taken from the tint token.

#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Animator.h"
#include "ComponentKit/Binding.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"

#include <QAbstractButton>

namespace componentkit {

struct ControlToggleLook {
    double width = 0;
    double height = 0;
    Color trackColor;
    Color knobColor;
    double knobInset = 0;     // between the knob and the track's edge
    Shadow knobShadow;
    double knobPosition = 0;  // 0 leading (off), 1 trailing (on)
    double opacity = 1;
    friend bool operator==(const ControlToggleLook&, const ControlToggleLook&) = default;
};

ControlToggleLook controlToggleLook(const Color& tint, bool isOn, bool enabled);

class FocusRing;

// A switch: Space flips it; screen readers see a check box, checked while on.
class ControlToggle final : public QAbstractButton, public AccessibleControl {
    Q_OBJECT

public:
    explicit ControlToggle(Binding<bool> isOn, QWidget* parent = nullptr);

    // Moves the switch to the bound value after someone else wrote it.
    void refresh();

    ControlToggleLook look();
    // Where the knob is drawn now, 0 to 1; it follows the bound value with a short animation.
    double knobPosition() const { return knob_.value(); }

    QSize sizeHint() const override;

    QAccessible::Role accessibleRole() override { return QAccessible::CheckBox; }
    void addAccessibleStates(QAccessible::State& state) override;
    QStringList accessibleActionNames() override { return {QAccessibleActionInterface::toggleAction()}; }
    void doAccessibleAction(const QString&) override { click(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void flip();
    void follow(bool animated);

    Binding<bool> isOn_;
    EnvReader* env_;
    FocusRing* ring_ = nullptr;
    Animator knob_;
    bool announcedOn_ = false;
};

}  // namespace componentkit
