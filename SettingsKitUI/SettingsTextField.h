#pragma once

// A settings row for text: title and description leading, and trailing a bordered field
// (secure, and of a fixed width, when asked) followed by whatever the caller puts after it.
// The row stays horizontal with or without a description.
//
//   new SettingsTextField(tr("Name"), std::nullopt, "Profile name", name, false, 180.0, new Button(tr("Reset")));

#include "ComponentKit/Binding.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Forms/ControlRow.h"
#include "ComponentKit/Forms/ControlTextField.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <string>

namespace settingskitui {

class SettingsTextField final : public QWidget {
    Q_OBJECT

public:
    // `placeholder` is a key of the default strings table. Takes ownership of `trailing`, which
    // may be null for nothing after the field.
    SettingsTextField(const QString& title, const std::optional<QString>& description, const QString& placeholder,
                      componentkit::Binding<std::string> text, bool isSecure, std::optional<double> width,
                      QWidget* trailing, QWidget* parent = nullptr);

    componentkit::ControlRow* row() const { return row_; }
    componentkit::ControlTextField* field() const { return field_; }
    QWidget* trailing() const { return trailing_; }
    // Between the field and the trailing view: the spacing scale's `sm`.
    double gap();

private:
    componentkit::ControlRow* row_;
    componentkit::ControlTextField* field_;
    QWidget* trailing_;
    componentkit::EnvReader* env_;
};

}  // namespace settingskitui
