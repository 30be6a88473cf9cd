#pragma once

// The bordered text-entry control: one line, a secure line, or a field that grows from one to
// four lines, inside the field chrome, with an optional fixed width.

#include "ComponentKit/Binding.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Forms/FieldChrome.h"
#include "ComponentKit/SpacingScale.h"
#include "ComponentKit/TypographyScale.h"

#include <QWidget>

#include <optional>
#include <string>

class QLineEdit;
class QPlainTextEdit;

namespace componentkit {

struct ControlTextFieldTokens {
    FieldChromeTokens chrome;
    double paddingH = 10;
    SpacingScale spacing = SpacingScale::standard();
    Animation animation;
    TypographyScale typography = TypographyScale::standard();

    static ControlTextFieldTokens read(EnvReader& env);
};

struct ControlTextFieldLook {
    ShapeLook chrome;
    double paddingH = 0;
    double paddingV = 0;
    Font font;
    Color textColor;
    friend bool operator==(const ControlTextFieldLook&, const ControlTextFieldLook&) = default;
};

ControlTextFieldLook controlTextFieldLook(const ControlTextFieldTokens& tokens, bool focused);

// The most lines a growing field shows before it scrolls.
inline constexpr int kTextFieldMaxLines = 4;

class ControlTextField final : public QWidget {
    Q_OBJECT

public:
    // `placeholder` is a key of the default strings table. A vertical axis grows the field to
    // at most four lines; a secure field is always one line.
    ControlTextField(Binding<std::string> text, const QString& placeholder, bool isSecure = false,
                     Qt::Orientation axis = Qt::Horizontal, std::optional<double> width = std::nullopt,
                     QWidget* parent = nullptr);

    // Replaces the field; the text stays with the binding.
    void setSecure(bool isSecure);
    bool isSecure() const { return secure_; }
    bool isFocused() const { return focused_; }

    // The editor shown now: a QLineEdit for one line, a QPlainTextEdit for several.
    QWidget* editor() const;
    QLineEdit* lineEdit() const { return line_; }
    QPlainTextEdit* textEdit() const { return multi_; }
    // Lines the growing field shows now.
    int visibleLines() const;

    // Shows the bound text again after someone else wrote it; an equal text leaves the cursor.
    void refresh();

    ControlTextFieldLook look();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildEditor();
    void applyTokens();
    void fitLines();
    void setFocusedFlag(bool focused);

    Binding<std::string> text_;
    QString placeholder_;
    bool secure_;
    Qt::Orientation axis_;
    std::optional<double> width_;
    EnvReader* env_;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* multi_ = nullptr;
    FieldChromeMotion chromeMotion_;
    bool focused_ = false;
    bool showing_ = false;
    QString shownText_;
};

}  // namespace componentkit
