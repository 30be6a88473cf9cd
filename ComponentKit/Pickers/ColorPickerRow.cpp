/*
 * Implements the colour row and its default dialog presenter. The row builds its Look from
 * environment tokens on every call and paints a title, a circular swatch with a thin ring, and a
 * focus ring around the swatch. A left click that both starts and ends on the swatch, a press key,
 * or the accessible press action calls openDialog, which hands a callback to the presenter. That
 * callback writes each chosen colour into the binding, repaints and announces the new value.
 * Disabling the row adds an opacity effect and enabling it removes the effect again.
 */
#include "ComponentKit/Pickers/ColorPickerRow.h"

#include "ComponentKit/Accessibility/ControlKeys.h"
#include "ComponentKit/Accessibility/FocusRing.h"

#include "ComponentKit/Painting.h"
#include "ComponentKit/Pickers/TextDrawing.h"
#include "ComponentKit/Surfaces/Interaction.h"

#include <QColorDialog>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace componentkit {

namespace {

constexpr double kSwatchSize = 20;
constexpr double kTitleSize = 12;
constexpr double kTitleOpacity = 0.9;
// The ring uses twice the border opacity: a borderOpacity of 0.08 gives a ring of primary at 0.16.
constexpr double kRingFactor = 2;

}  // namespace

void QtColorDialogPresenter::open(QWidget* anchor, const Color& initial, bool supportsOpacity, ChangeHandler onChange) {
    // The dialog is created once, as a child of the first anchor; the QPointer becomes null when
    // WA_DeleteOnClose deletes it, so the next open creates a new one.
    if (!dialog_) {
        dialog_ = new QColorDialog(anchor);
        dialog_->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Removes every connection from the dialog's signals, so a handler from an earlier open stops
    // receiving colours.
    dialog_->disconnect();
    dialog_->setOption(QColorDialog::ShowAlphaChannel, supportsOpacity);
    // The starting colour is resolved against the anchor's scheme and accent, so an accent or
    // foreground Color opens as its concrete RGB value.
    dialog_->setCurrentColor(toQColor(initial, ColorContext::at(anchor)));
    // The anchor is the connection's context, so the connection ends when the anchor is destroyed.
    // Colours come back as plain RGB Colors, so an accent or foreground selection becomes fixed
    // RGB once the user picks.
    QObject::connect(dialog_, &QColorDialog::currentColorChanged, anchor, [onChange](const QColor& color) {
        onChange(Color::rgb(color.redF(), color.greenF(), color.blueF(), color.alphaF()));
    });
    // Non-modal, so the rest of the window stays usable; raise brings an already open dialog to
    // the front.
    dialog_->setModal(false);
    dialog_->show();
    dialog_->raise();
}

ColorRowLook colorRowLook(const ColorRowTokens& tokens, const std::string& title, const Color& selection,
                          bool isEnabled) {
    // A pure function of its inputs, so tests can compare whole ColorRowLooks.
    ColorRowLook look;
    look.title = {title, Font::system(kTitleSize, FontWeight::medium), Color::primary().opacity(kTitleOpacity)};
    look.swatchSize = kSwatchSize;
    look.swatch = selection;
    look.ring = StrokeLook{Color::primary().opacity(tokens.borderOpacity * kRingFactor), tokens.borderWidth};
    look.minHeight = tokens.minHeight;
    look.paddingH = tokens.hPadding;
    look.spacing = tokens.controlSpacing;
    look.minSpacer = tokens.spacing.sm;
    // applyDimming reads this value whenever the enabled state changes.
    look.opacity = isEnabled ? 1.0 : Interaction::Opacity::disabled;
    return look;
}

ColorPickerRow::ColorPickerRow(std::string title, Binding<Color> selection, bool supportsOpacity, QWidget* parent)
    : QWidget(parent),
      env_(this),
      title_(std::move(title)),
      selection_(std::move(selection)),
      supportsOpacity_(supportsOpacity),
      presenter_(std::make_unique<QtColorDialogPresenter>()),
      ring_(new FocusRing(this)) {
    // The row stretches horizontally but keeps the fixed height from sizeHint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // StrongFocus lets both Tab and a click give the row focus, so the press keys can reach
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QString::fromStdString(title_));
    adoptAccessibility(this);
}

QString ColorPickerRow::accessibleValueText() {
    QColor shown = toQColor(selection_.get(), ColorContext::read(env_));
    // With opacity the value reads as #AARRGGBB, otherwise as #RRGGBB.
    return shown.name(supportsOpacity_ ? QColor::HexArgb : QColor::HexRgb);
}

void ColorPickerRow::keyPressEvent(QKeyEvent* event) {
    if (isPressKey(event)) {
        openDialog();
        return;
    }
    // Other keys go to QWidget so focus traversal keeps working.
    QWidget::keyPressEvent(event);
}

void ColorPickerRow::setDialogPresenter(std::unique_ptr<ColorDialogPresenter> presenter) {
    presenter_ = std::move(presenter);
}

ColorRowLook ColorPickerRow::look() {
    // Tokens are read through env_, so a token change repaints the row.
    return colorRowLook(ColorRowTokens::read(env_), title_, selection_.get(), isEnabled());
}

QRectF ColorPickerRow::swatchRect() {
    ColorRowLook current = look();
    // The swatch ends paddingH from the trailing edge and is centred vertically: width 300, height
    // 32, padding 12 and size 20 give x 268, y 6.
    return {width() - current.paddingH - current.swatchSize, (height() - current.swatchSize) / 2.0, current.swatchSize,
            current.swatchSize};
}

void ColorPickerRow::openDialog() {
    // The presenter may report a colour after the row is gone, so the callback checks the guarded
    // pointer before touching the row.
    QPointer<ColorPickerRow> self(this);
    presenter_->open(this, selection_.get(), supportsOpacity_, [self](const Color& color) {
        if (!self) return;
        self->selection_.set(color);
        self->update();
        notifyAccessibleValue(self);
    });
}

QSize ColorPickerRow::sizeHint() const {
    // look() reads the environment and is not const, hence the cast.
    auto* self = const_cast<ColorPickerRow*>(this);
    ColorRowLook current = self->look();
    // Padding on both sides, the title, two spacings, the minimum spacer and the swatch: a 60-wide
    // title with padding 12, spacing 12, spacer 8 and swatch 20 gives 24 + 60 + 24 + 8 + 20 = 136.
    double width = 2 * current.paddingH + textWidth(current.title.font, current.title.text) + 2 * current.spacing +
                   current.minSpacer + current.swatchSize;
    // The height is the largest of the token minimum, the swatch and one title line.
    double height = std::max({current.minHeight, current.swatchSize, lineHeight(current.title.font)});
    return {int(std::ceil(width)), int(std::ceil(height))};
}

QSize ColorPickerRow::minimumSizeHint() const {
    auto* self = const_cast<ColorPickerRow*>(this);
    ColorRowLook current = self->look();
    // The same sum without the title, so a narrow layout can squeeze the title but never the
    // swatch and its gaps.
    double width = 2 * current.paddingH + 2 * current.spacing + current.minSpacer + current.swatchSize;
    return {int(std::ceil(width)), sizeHint().height()};
}

void ColorPickerRow::paintEvent(QPaintEvent*) {
    ColorRowLook current = look();
    ColorContext colors = ColorContext::read(env_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF swatch = swatchRect();
    // The title keeps the same gaps before the swatch that sizeHint reserves.
    double titleRight = swatch.left() - 2 * current.spacing - current.minSpacer;
    drawLine(painter, QRectF(current.paddingH, 0, titleRight - current.paddingH, height()), current.title.text,
             current.title.font, toQColor(current.title.color, colors));
    // Half the swatch size makes the swatch a circle.
    double radius = current.swatchSize / 2;
    fillRoundedRect(painter, swatch, radius, toQColor(current.swatch, colors));
    // An inside stroke keeps the ring within swatchRect, so it never spills past the padding.
    strokeInside(painter, swatch, radius, current.ring.width, toQColor(current.ring.color, colors));
    // Round the swatch, clear of the colour it shows.
    constexpr double kRingGap = 3;
    // The focus ring's radius grows by the same 3 points, so it stays concentric with the swatch.
    ring_->paint(painter, swatch.adjusted(-kRingGap, -kRingGap, kRingGap, kRingGap), radius + kRingGap);
}

void ColorPickerRow::mousePressEvent(QMouseEvent* event) {
    // Only a left press on the swatch arms the click; any other press disarms it.
    pressedOnSwatch_ = event->button() == Qt::LeftButton && swatchRect().contains(event->position());
}

void ColorPickerRow::mouseReleaseEvent(QMouseEvent* event) {
    // The flag is cleared on every release, so a later release cannot reuse an old press.
    bool pressed = pressedOnSwatch_;
    pressedOnSwatch_ = false;
    if (pressed && event->button() == Qt::LeftButton && swatchRect().contains(event->position())) openDialog();
}

void ColorPickerRow::changeEvent(QEvent* event) {
    // Only enabled-state changes update the dimming; the event still goes on to QWidget.
    if (event->type() == QEvent::EnabledChange) applyDimming();
    QWidget::changeEvent(event);
}

void ColorPickerRow::applyDimming() {
    double opacity = look().opacity;
    if (opacity < 1) {
        if (!dimming_) {
            // The effect is created only the first time the row is disabled.
            dimming_ = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(dimming_);
        }
        dimming_->setOpacity(opacity);
    } else if (dimming_) {
        // Setting a null effect makes QWidget delete the current one, so the pointer is cleared to
        // match.
        setGraphicsEffect(nullptr);
        dimming_ = nullptr;
    }
    update();
}

}  // namespace componentkit
