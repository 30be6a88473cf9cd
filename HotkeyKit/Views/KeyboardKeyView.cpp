/*
 * Draws a keyboard key cap whose press animates. keyCapLook derives size, tones, shadow and label
 * for one scheme and press state from the label's grapheme count, and paintKeyCap blends an up
 * look and a pressed look by a factor t from 0 to 1. KeyboardKeyView keeps a label, a modifier
 * flag and a press state, animates press_ towards 0 or 1, sizes itself from the up look, and
 * paints at capFrame so the cap sits centred and eases its height as it is pressed.
 */
#include "HotkeyKit/Views/KeyboardKeyView.h"

#include "ComponentKit/Painting.h"
#include "ComponentKit/Tokens.h"
#include "Platform/Text.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace hotkeykit {

using namespace componentkit;

namespace {

constexpr Animation kPressAnimation = Animation::easeInOut(0.1);

// Grey levels handed to Color::grey for each part of the cap; every pressed tone is lighter than
// its up tone.
struct Tones {
    double lowerUp, lowerPressed, upperUp, upperPressed, rimHighlight, rimShade, label;
};
// The caps are dark in both schemes; the light set only lifts every tone a little.
constexpr Tones kDarkTones{0.15, 0.25, 0.22, 0.30, 0.35, 0.20, 0.85};
constexpr Tones kLightTones{0.20, 0.35, 0.28, 0.40, 0.45, 0.30, 0.90};

// Linear blend: t 0 gives a, t 1 gives b; mix(2, 0, 0.5) is 1.
double mix(double a, double b, double t) { return a + (b - a) * t; }

QRectF capRect(double width, double height, double y) { return QRectF(0, y, width, height); }

}  // namespace

// Graphemes are counted, not bytes, so a multi-byte symbol counts as one. A modifier with up to 3
// graphemes is 40 wide, else 48; another key with 0 or 1 grapheme is 30 wide, else 38.
double keyCapWidth(std::string_view label, bool isModifier) {
    const std::size_t length = platform::text::graphemeCount(label);
    if (isModifier) return length < 4 ? 40 : 48;
    return length < 2 ? 30 : 38;
}

// A label of 1 or 2 graphemes gets 13, of 3 or 4 gets 11, anything longer 10.
double keyCapFontSize(std::string_view label) {
    const std::size_t length = platform::text::graphemeCount(label);
    if (length <= 2) return 13;
    if (length <= 4) return 11;
    return 10;
}

KeyCapLook keyCapLook(platform::ColorScheme scheme, std::string_view label, bool isModifier, bool isPressed) {
    // Only the dark scheme selects the dark tones; any other scheme uses the light set.
    const Tones& tones = scheme == platform::ColorScheme::dark ? kDarkTones : kLightTones;
    KeyCapLook look;
    look.width = keyCapWidth(label, isModifier);
    look.height = isPressed ? 30 : 32;
    look.baseOffsetY = isPressed ? 0 : 2;
    look.lowerTone = Color::grey(isPressed ? tones.lowerPressed : tones.lowerUp);
    look.upperTone = Color::grey(isPressed ? tones.upperPressed : tones.upperUp);
    look.rimHighlight = Color::grey(tones.rimHighlight, 0.6);
    look.rimShade = Color::grey(tones.rimShade, 0.2);
    // A pressed cap is 2 shorter, has no base offset and casts a tighter, fainter shadow (radius 1
    // below by 0.5, against radius 3 below by 2).
    look.shadow = isPressed ? Shadow{Color::black(0.2), 1, 0, 0.5} : Shadow{Color::black(0.5), 3, 0, 2};
    look.label = {std::string(label), Font::system(keyCapFontSize(label), FontWeight::medium), Color::grey(tones.label)};
    look.labelOffsetY = isPressed ? 0.5 : 0;
    return look;
}

void paintKeyCap(QPainter& painter, const KeyCapLook& up, const KeyCapLook& pressed, double t,
                 const ColorContext& colors) {
    const auto color = [&](const Color& a, const Color& b) { return mixColors(toQColor(a, colors), toQColor(b, colors), t); };
    const double width = up.width;
    // Geometry comes from the up look alone; the pressed look supplies only tones, offsets and
    // shadow.
    const double faceHeight = up.faceHeight;
    const double radius = up.cornerRadius;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    const QColor lower = color(up.lowerTone, pressed.lowerTone);
    const QColor upper = color(up.upperTone, pressed.upperTone);
    // The lower tone is filled first, shifted down by the base offset (2 at rest, 0 pressed), so
    // it shows as a ledge below the face that closes as t nears 1.
    fillRoundedRect(painter, capRect(width, faceHeight, mix(up.baseOffsetY, pressed.baseOffsetY, t)), radius, lower);

    const QRectF face = capRect(width, faceHeight, 0);
    // The shadow colour switches at t 0.5 instead of blending, while its radius and offsets
    // interpolate.
    const Shadow shadow{t < 0.5 ? up.shadow.color : pressed.shadow.color, mix(up.shadow.radius, pressed.shadow.radius, t),
                        mix(up.shadow.x, pressed.shadow.x, t), mix(up.shadow.y, pressed.shadow.y, t)};
    paintShadow(painter, face, radius, shadow, colors);
    QLinearGradient fill(face.topLeft(), face.bottomLeft());
    fill.setColorAt(0, upper);
    fill.setColorAt(1, lower);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(roundedRectPath(face, radius));

    // The rim: a 1-point line inside a rectangle inset by 2 on every edge.
    const QRectF rim = face.adjusted(up.rimInset, up.rimInset, -up.rimInset, -up.rimInset);
    QLinearGradient rimGradient(rim.topLeft(), rim.bottomLeft());
    rimGradient.setColorAt(0, toQColor(up.rimHighlight, colors));
    rimGradient.setColorAt(1, toQColor(up.rimShade, colors));
    // A pen is centred on its path, so the path moves in a further half width and its radius
    // shrinks by the same, keeping the whole stroke inside the rim rectangle.
    const double half = up.rimWidth / 2;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(rimGradient), up.rimWidth));
    painter.drawPath(roundedRectPath(rim.adjusted(half, half, -half, -half), up.rimCornerRadius - half));

    if (!up.label.text.empty()) {
        painter.setFont(toQFont(up.label.font));
        painter.setPen(toQColor(up.label.color, colors));
        // The label sinks by up to 0.5 as the cap goes down.
        const QRectF text = face.translated(0, mix(up.labelOffsetY, pressed.labelOffsetY, t));
        painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(up.label.text));
    }
    painter.restore();
}

KeyboardKeyView::KeyboardKeyView(QString label, bool isModifier, bool isPressed, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), isModifier_(isModifier), isPressed_(isPressed), press_(this, isPressed ? 1 : 0) {
    env_ = new EnvReader(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KeyboardKeyView::setLabel(QString label) {
    // An unchanged label triggers no relayout or repaint.
    if (label == label_) return;
    label_ = std::move(label);
    updateGeometry();
    update();
}

void KeyboardKeyView::setModifier(bool isModifier) {
    if (isModifier == isModifier_) return;
    isModifier_ = isModifier;
    updateGeometry();
    update();
}

void KeyboardKeyView::setPressed(bool isPressed) {
    if (isPressed == isPressed_) return;
    isPressed_ = isPressed;
    // There is no updateGeometry call: sizeHint uses the up look, so a press never changes the
    // layout.
    press_.follow(isPressed ? 1 : 0, kPressAnimation);
}

KeyCapLook KeyboardKeyView::look() {
    return keyCapLook((*env_)(env::colorScheme), label_.toStdString(), isModifier_, isPressed_);
}

QSize KeyboardKeyView::sizeHint() const {
    // The room of the cap when up, its tallest: a press eases the cap within that room instead
    // of changing the layout at once.
    const KeyCapLook up = keyCapLook(platform::ColorScheme::light, label_.toStdString(), isModifier_, false);
    return QSize(ceilPoints(up.width), ceilPoints(up.height));
}

QRectF KeyboardKeyView::capFrame() const {
    const std::string text = label_.toStdString();
    const KeyCapLook up = keyCapLook(platform::ColorScheme::light, text, isModifier_, false);
    const KeyCapLook down = keyCapLook(platform::ColorScheme::light, text, isModifier_, true);
    const double t = press_.value();
    // Halfway through a press, t 0.5 gives 32 + (30 - 32) * 0.5 = 31.
    const double frameHeight = up.height + (down.height - up.height) * t;
    // Centred in whatever the layout gave the widget, across and down.
    return QRectF((width() - up.width) / 2, (height() - frameHeight) / 2, up.width, frameHeight);
}

void KeyboardKeyView::paintEvent(QPaintEvent*) {
    const platform::ColorScheme scheme = (*env_)(env::colorScheme);
    const std::string text = label_.toStdString();
    QPainter painter(this);
    const KeyCapLook up = keyCapLook(scheme, text, isModifier_, false);
    // paintKeyCap draws from the origin, so the painter is moved to the frame first; the frame
    // uses the light scheme, but cap heights and widths do not depend on the scheme.
    painter.translate(capFrame().topLeft());
    paintKeyCap(painter, up, keyCapLook(scheme, text, isModifier_, true), press_.value(), ColorContext::read(*env_));
}

}  // namespace hotkeykit
