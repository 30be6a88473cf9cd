/*
 * Implements the settings controls' looks on Qt widgets with the component library. Pure functions
 * turn a style or a set of tokens into look values, and the widgets read their environment,
 * compute the look and paint it. The toggle mixes its off and on looks by an animated value from 0
 * to 1. The input field restyles its hosted line edit when the environment changes, and the button
 * style only picks a library style and writes it into the environment.
 */
#include "SettingsKitUI/SettingsControlStyles.h"

#include "ComponentKit/Painting.h"
#include "ComponentKit/QtFrameClock.h"
#include "ComponentKit/Transaction.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QLineEdit>
#include <QPainter>

#include <cmath>

namespace settingskitui {

using namespace componentkit;

MetallicToggleLook metallicToggleLook(const MetallicToggleStyle& style, bool isOn) {
    // Only the track fill, the thumb offset and the top border colour differ between the two
    // states; every other field keeps its default.
    MetallicToggleLook look;
    look.trackFill = isOn ? style.toggleOnColor : Color::white(0.1);
    look.thumbOffset = isOn ? MetallicToggleLook::kThumbTravel : -MetallicToggleLook::kThumbTravel;
    look.borderTop = Color::white(isOn ? 0.2 : 0.15);
    return look;
}

MetallicToggle::MetallicToggle(Binding<bool> isOn, MetallicToggleStyle style, QWidget* parent)
    : QAbstractButton(parent), isOn_(std::move(isOn)), style_(style), on_(frameClockFor(this), isOn_.get() ? 1 : 0) {
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Each value change of the animator schedules a repaint.
    on_.setOnChange([this](double) { update(); });
    // When the environment changes, the animator moves to the frame clock now found for this
    // widget.
    env_.setCallback([this] {
        on_.setClock(frameClockFor(this));
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The binding is flipped inside withAnimation, and refresh then starts the thumb's own
        // spring towards the new value.
        withAnimation(MetallicToggleStyle::kAnimation, [this] { isOn_.set(!isOn_.get()); });
        refresh();
    });
}

void MetallicToggle::refresh() {
    env_(env::frameClock);
    on_.setClock(frameClockFor(this));
    on_.animateTo(isOn_.get() ? 1 : 0, MetallicToggleStyle::kAnimation);
    update();
}

QSize MetallicToggle::sizeHint() const {
    return QSize(int(MetallicToggleLook::kTrackWidth), int(MetallicToggleLook::kTrackHeight));
}

void MetallicToggle::paintEvent(QPaintEvent*) {
    const ColorContext colors = ColorContext::read(env_);
    const MetallicToggleLook off = metallicToggleLook(style_, false);
    const MetallicToggleLook on = metallicToggleLook(style_, true);
    // The spring may overshoot; colours stay between their ends.
    const double t = std::clamp(on_.value(), 0.0, 1.0);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track is centred in whatever size the layout gives, leaving even margins around it.
    const QRectF track((width() - MetallicToggleLook::kTrackWidth) / 2, (height() - MetallicToggleLook::kTrackHeight) / 2,
                       MetallicToggleLook::kTrackWidth, MetallicToggleLook::kTrackHeight);
    fillRoundedRect(painter, track, MetallicToggleLook::kCornerRadius,
                    mixColors(toQColor(off.trackFill, colors), toQColor(on.trackFill, colors), t));

    constexpr double d = MetallicToggleLook::kThumbDiameter;
    // The thumb uses the unclamped animator value, so it may overshoot while the colours do not.
    // At a value of 0.5 the offset is -10 + 20 × 0.5 = 0, the centre.
    const QRectF thumb(track.center().x() + thumbOffset() - d / 2, track.center().y() - d / 2, d, d);
    paintShadow(painter, thumb, d / 2, off.thumbShadow, colors);
    fillRoundedRect(painter, thumb, d / 2, toQColor(off.thumbFill, colors));

    QLinearGradient gradient(track.topLeft(), track.bottomLeft());
    gradient.setColorAt(0, mixColors(toQColor(off.borderTop, colors), toQColor(on.borderTop, colors), t));
    gradient.setColorAt(1, toQColor(off.borderBottom, colors));
    const double w = MetallicToggleLook::kBorderWidth;
    painter.setPen(QPen(QBrush(gradient), w));
    painter.setBrush(Qt::NoBrush);
    // Insetting by half the stroke keeps the 1-point border inside the track, and the radius
    // shrinks by the same amount to stay concentric: 16 - 0.5 = 15.5.
    painter.drawPath(roundedRectPath(track.adjusted(w / 2, w / 2, -w / 2, -w / 2), MetallicToggleLook::kCornerRadius - w / 2));
}

ComponentButtonStyle SettingsActionButtonStyle::buttonStyle() const {
    switch (variant) {
        case Variant::regular: return ComponentButtonStyle::secondary;
        case Variant::destructive: return ComponentButtonStyle::destructive;
    }
    // Reached only by a value outside the two enumerators, which falls back to secondary.
    return ComponentButtonStyle::secondary;
}

EnvChain SettingsActionButtonStyle::writes() const { return componentkit::writes::buttonStyle(buttonStyle()); }

void SettingsActionButtonStyle::apply(QWidget* button) const { EnvScope::on(button).write(env::buttonStyle, buttonStyle()); }

SettingsInputFieldLook settingsInputFieldLook(const SettingsInputFieldTokens& tokens) {
    SettingsInputFieldLook look;
    look.paddingH = tokens.paddingH;
    look.paddingV = tokens.paddingV;
    const Color primary = Color::primary();
    // Both the fill and the inner border are the primary colour at the tokens' opacities, so
    // changing borderOpacity changes only the border.
    look.background = ShapeLook{tokens.cornerRadius, ShapeStyle(primary.opacity(tokens.fillOpacity)),
                                StrokeLook{primary.opacity(tokens.borderOpacity), tokens.borderWidth, StrokePlacement::inside}};
    return look;
}

SettingsInputField::SettingsInputField(QLineEdit* field, QWidget* parent)
    : QWidget(parent), field_(field), env_(this, [this] { applyLook(); }) {
    field_->setFrame(false);
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    field_->setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(this);
    // Adding the line edit to a layout on this widget reparents it, which makes this widget its
    // owner.
    layout->addWidget(field_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    applyLook();
}

void SettingsInputField::applyLook() {
    const SettingsInputFieldLook look = this->look();
    const ColorContext colors = ColorContext::read(env_);
    // Paddings are rounded to whole pixels for the margins, so 7.5 becomes 8.
    const int h = int(std::lround(look.paddingH));
    const int v = int(std::lround(look.paddingV));
    layout()->setContentsMargins(h, v, h, v);
    field_->setFont(toQFont(look.font));
    QPalette palette = field_->palette();
    palette.setColor(QPalette::Text, toQColor(look.textColor, colors));
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    field_->setPalette(palette);
    // Plain style: no frame, no background of the editor's own.
    const QColor text = toQColor(look.textColor, colors);
    // The style sheet repeats the text colour with QColor's 0 to 255 alpha, and clears the
    // editor's own background, border and padding.
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; color: rgba(%1, %2, %3, %4); }")
                              .arg(text.red())
                              .arg(text.green())
                              .arg(text.blue())
                              .arg(text.alpha()));
    // New margins and font change the size hint, so the layout is told before the repaint.
    updateGeometry();
    update();
}

void SettingsInputField::paintEvent(QPaintEvent*) {
    const SettingsInputFieldLook look = this->look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the background shape is painted here; the line edit draws its text on top as a child.
    paintShape(painter, rect(), look.background, ColorContext::read(env_));
}

}  // namespace settingskitui
