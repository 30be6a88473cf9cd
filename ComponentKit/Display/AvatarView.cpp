/*
 * Builds an avatar's look from tokens and content, then paints it as a fixed-size widget.
 * avatarLook chooses between picture and initials and sets the outline. avatarImageRect places the
 * picture so it covers the circle. AvatarView re-reads its tokens whenever the environment changes
 * and rebuilds the look on every paint. It draws the clipped picture or the disc with initials
 * first, and the outline last.
 */
#include "ComponentKit/Display/AvatarView.h"

#include "ComponentKit/Display/Initials.h"
#include "ComponentKit/Display/DisplayPainting.h"
#include "ComponentKit/Painting.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace componentkit {

AvatarLook avatarLook(const AvatarTokens& tokens, bool hasImage, const std::optional<std::string>& name,
                      double diameter) {
    AvatarLook look;
    look.diameter = diameter;
    look.showsImage = hasImage;
    // A disc and initials are built only without a picture; with a picture, discFill and initials
    // keep their defaults.
    if (!hasImage) {
        look.discFill = tokens.tintColor.opacity(0.2);
        std::optional<std::string_view> view;
        if (name) view = *name;
        // The initials scale with the avatar; at a diameter of 32 the font is 0.36 × 32 = 11.52
        // points.
        look.initials = {initials(view), Font::system(0.36 * diameter, FontWeight::semibold), tokens.tintColor};
    }
    look.outline = {Color::primary().opacity(tokens.borderOpacity * 2), tokens.borderWidth, StrokePlacement::inside};
    return look;
}

QRectF avatarImageRect(QSizeF imageSize, double diameter) {
    // A zero, negative or NaN image side has no aspect ratio, so the whole square is returned.
    if (!(imageSize.width() > 0) || !(imageSize.height() > 0)) return QRectF(0, 0, diameter, diameter);
    // The larger ratio makes the picture cover the square. For 200×100 into 32, the scale is
    // max(0.16, 0.32) = 0.32, so the picture is drawn at 64×32 at (-16, 0).
    double scale = std::max(diameter / imageSize.width(), diameter / imageSize.height());
    QSizeF drawn = imageSize * scale;
    return QRectF((diameter - drawn.width()) / 2, (diameter - drawn.height()) / 2, drawn.width(), drawn.height());
}

AvatarView::AvatarView(std::optional<QImage> image, std::optional<std::string> name, double diameter, QWidget* parent)
    : QWidget(parent),
      image_(std::move(image)),
      name_(std::move(name)),
      diameter_(diameter),
      env_(this, [this] { readEnvironment(); }) {
    // With a fixed policy, layouts give the avatar exactly its size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    readEnvironment();
}

AvatarView::AvatarView(QImage image, double diameter, QWidget* parent)
    : AvatarView(std::optional<QImage>(std::move(image)), std::nullopt, diameter, parent) {}

AvatarView::AvatarView(std::optional<std::string> name, double diameter, QWidget* parent)
    : AvatarView(std::nullopt, std::move(name), diameter, parent) {}

void AvatarView::readEnvironment() {
    tokens_ = AvatarTokens::read(env_);
    ColorContext::read(env_);
    update();
}

QSize AvatarView::sizeHint() const {
    int side = ceilExtent(diameter_);
    return QSize(side, side);
}

void AvatarView::paintEvent(QPaintEvent*) {
    const AvatarLook l = look();
    const ColorContext colors = ColorContext::read(env_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The circle is centred in the widget, so a widget larger than the diameter leaves an even
    // margin round it.
    const QRectF frame((width() - l.diameter) / 2, (height() - l.diameter) / 2, l.diameter, l.diameter);
    QPainterPath circle;
    circle.addEllipse(frame);
    painter.setClipPath(circle);
    if (l.showsImage) {
        // showsImage is set from image_.has_value(), so image_ holds a picture here.
        painter.drawImage(avatarImageRect(image_->size(), l.diameter).translated(frame.topLeft()), *image_);
    } else {
        painter.fillPath(circle, toQColor(l.discFill, colors));
        if (!l.initials.text.empty()) {
            painter.setFont(toQFont(l.initials.font));
            painter.setPen(toQColor(l.initials.color, colors));
            painter.drawText(frame, Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(l.initials.text));
        }
    }
    painter.setClipping(false);
    // Clipping is off, so the outline stays inside the circle by insetting its ellipse by half the
    // pen width; a 1-point pen runs 0.5 in from the edge.
    const double half = l.outline.width / 2;
    if (l.outline.width > 0) {
        painter.setPen(QPen(toQColor(l.outline.color, colors), l.outline.width));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(frame.adjusted(half, half, -half, -half));
    }
}

}  // namespace componentkit
