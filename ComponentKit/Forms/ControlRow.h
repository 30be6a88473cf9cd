#pragma once

// The form row: a label and a control side by side (label leading, control trailing) or
// stacked (label above a full-width control), spaced by the design tokens and drawn at half
// opacity while disabled. The row draws nothing of its own.

#include "ComponentKit/Environment.h"
#include "ComponentKit/SpacingScale.h"
#include "ComponentKit/TypographyScale.h"

#include <QWidget>

#include <optional>

class QBoxLayout;
class QSpacerItem;

namespace componentkit {

struct ControlRowTokens {
    double minHeight = 32;
    double hPadding = 12;
    double controlSpacing = 12;
    SpacingScale spacing = SpacingScale::standard();

    static ControlRowTokens read(EnvReader& env);
};

struct ControlRowLook {
    double left = 0, top = 0, right = 0, bottom = 0;
    // Between label and control in the stacked layout.
    double spacing = 0;
    // Side by side: the least room between label and control, the flexible gap included.
    double minimumGap = 0;
    double minimumHeight = 0;
    double opacity = 1;
    friend bool operator==(const ControlRowLook&, const ControlRowLook&) = default;
};

ControlRowLook controlRowLook(const ControlRowTokens& tokens, Qt::Orientation axis, bool enabled);

// The standard row label: a title with an optional description under it.
class ControlRowLabel final : public QWidget {
    Q_OBJECT

public:
    // Both texts are keys of the default strings table.
    ControlRowLabel(const QString& title, const std::optional<QString>& description, QWidget* parent = nullptr);

    QWidget* titleLabel() const { return title_; }
    // Null without a description.
    QWidget* descriptionLabel() const { return description_; }

private:
    QWidget* title_;
    QWidget* description_ = nullptr;
};

class ControlRow final : public QWidget {
    Q_OBJECT

public:
    // Takes ownership of `label` and `control`.
    ControlRow(Qt::Orientation axis, QWidget* label, QWidget* control, QWidget* parent = nullptr);
    // A row whose label is a ControlRowLabel.
    ControlRow(const QString& title, const std::optional<QString>& description, Qt::Orientation axis,
               QWidget* control, QWidget* parent = nullptr);

    QWidget* label() const { return label_; }
    QWidget* control() const { return control_; }
    Qt::Orientation axis() const { return axis_; }
    // Swaps one layout for the other.
    void setAxis(Qt::Orientation axis);

    // The look as the row's tokens and enabled state give it now.
    ControlRowLook look();

protected:
    void changeEvent(QEvent* event) override;

private:
    void relayout();
    void applyOpacity(double opacity);

    QWidget* label_;
    QWidget* control_;
    Qt::Orientation axis_;
    EnvReader* env_;
};

}  // namespace componentkit
