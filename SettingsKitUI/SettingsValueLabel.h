#pragma once

// A read-only value (a number, a count, a short summary) on one line in the label size, in
// the secondary colour with digits of equal width. Text that does not fit ends in an ellipsis.

#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"

#include <QWidget>

#include <string>

namespace settingskitui {

struct SettingsValueLabelLook {
    componentkit::TextLook text;
    bool monospacedDigits = false;
    friend bool operator==(const SettingsValueLabelLook&, const SettingsValueLabelLook&) = default;
};

SettingsValueLabelLook settingsValueLabelLook(const std::string& text, double labelSize);

// Read by screen readers as static text: the value.
class SettingsValueLabel final : public QWidget, public componentkit::AccessibleControl {
    Q_OBJECT

public:
    // Shown verbatim, as plain text.
    explicit SettingsValueLabel(std::string text, QWidget* parent = nullptr);

    const std::string& text() const { return text_; }
    SettingsValueLabelLook look();
    // What is drawn at the present width.
    QString shownText();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QAccessible::Role accessibleRole() override { return QAccessible::StaticText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string text_;
    componentkit::EnvReader* env_;
};

}  // namespace settingskitui
