#pragma once

// Labelled settings rows over the component library's form row. A SettingsRow sets its own
// minimum height, for itself and everything inside it: 32 with a subtitle (an empty one
// counts), 24 without. A VerticalSettingsRow always puts its content below the label and
// takes the minimum height of its surroundings.

#include "ComponentKit/Forms/ControlRow.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace settingskitui {

class SettingsRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kHeightWithSubtitle = 32;
    static constexpr double kHeightWithoutSubtitle = 24;

    // Takes ownership of `content`, the row's control.
    SettingsRow(const QString& title, const std::optional<QString>& subtitle, Qt::Orientation axis, QWidget* content,
                QWidget* parent = nullptr);

    componentkit::ControlRow* row() const { return row_; }
    QWidget* content() const { return row_->control(); }

private:
    componentkit::ControlRow* row_;
};

class VerticalSettingsRow final : public QWidget {
    Q_OBJECT

public:
    VerticalSettingsRow(const QString& title, const std::optional<QString>& description, QWidget* content,
                        QWidget* parent = nullptr);

    componentkit::ControlRow* row() const { return row_; }
    QWidget* content() const { return row_->control(); }

private:
    componentkit::ControlRow* row_;
};

}  // namespace settingskitui
