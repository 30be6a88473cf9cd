#pragma once

// A one-line form row: a title on the leading side and a round swatch of the bound colour on
// the trailing side. A click on the swatch opens a colour dialog, without blocking, through a
// ColorDialogPresenter; each colour chosen there is written into the binding at once. The row
// is drawn at half opacity while disabled.

#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Binding.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/Tokens.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QColorDialog;
class QGraphicsOpacityEffect;

namespace componentkit {

class ColorDialogPresenter {
public:
    using ChangeHandler = std::function<void(const Color&)>;
    virtual ~ColorDialogPresenter() = default;
    // Shows a colour dialog starting at `initial`; `onChange` runs with every colour chosen.
    virtual void open(QWidget* anchor, const Color& initial, bool supportsOpacity, ChangeHandler onChange) = 0;
};

// A QColorDialog owned by the anchor, shown without blocking; one per anchor, raised again
// when already open.
class QtColorDialogPresenter final : public ColorDialogPresenter {
public:
    void open(QWidget* anchor, const Color& initial, bool supportsOpacity, ChangeHandler onChange) override;

private:
    QPointer<QColorDialog> dialog_;
};

struct ColorRowTokens {
    double minHeight = 32;
    double hPadding = 12;
    double controlSpacing = 12;
    double borderOpacity = 0.08;
    double borderWidth = 0.8;
    SpacingScale spacing = SpacingScale::standard();

    template <typename Read>
    static ColorRowTokens read(Read&& read) {
        return {read(env::minControlHeight), read(env::horizontalPadding), read(env::controlSpacing),
                read(env::borderOpacity),    read(env::borderWidth),       read(env::spacing)};
    }
};

struct ColorRowLook {
    TextLook title;
    double swatchSize = 20;
    Color swatch;
    StrokeLook ring;
    double minHeight = 0;
    double paddingH = 0;
    double spacing = 0;
    double minSpacer = 0;
    double opacity = 1;
    friend bool operator==(const ColorRowLook&, const ColorRowLook&) = default;
};
ColorRowLook colorRowLook(const ColorRowTokens& tokens, const std::string& title, const Color& selection,
                          bool isEnabled);

class FocusRing;

// A button to screen readers, named by its title, with the colour as its value; Space or Enter
// opens the dialog.
class ColorPickerRow final : public QWidget, public AccessibleControl {
    Q_OBJECT

public:
    ColorPickerRow(std::string title, Binding<Color> selection, bool supportsOpacity, QWidget* parent = nullptr);

    void setDialogPresenter(std::unique_ptr<ColorDialogPresenter> presenter);

    ColorRowLook look();
    QRectF swatchRect();
    // Opens the dialog, as a click on the swatch does.
    void openDialog();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessible::Role accessibleRole() override { return QAccessible::Button; }
    QString accessibleValueText() override;
    QStringList accessibleActionNames() override { return {QAccessibleActionInterface::pressAction()}; }
    void doAccessibleAction(const QString&) override { openDialog(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyDimming();

    EnvReader env_;
    std::string title_;
    Binding<Color> selection_;
    bool supportsOpacity_;
    std::unique_ptr<ColorDialogPresenter> presenter_;
    QGraphicsOpacityEffect* dimming_ = nullptr;
    bool pressedOnSwatch_ = false;
    FocusRing* ring_ = nullptr;
};

}  // namespace componentkit
