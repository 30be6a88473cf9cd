/*
 * Builds the hoverable surface from three parts: a PointerTracker that reports hover and press, a
 * Fade that moves the painted fill toward the current look, and an overlay that draws the border
 * above the content. Every change re-reads the pure `hoverableLook`, so tokens, the enabled state
 * and the pointer state meet in one place. `restyle` updates the fill target and the dimming
 * effect, and `clipContent` masks the content's corners to the same radius.
 */
#include "ComponentKit/Surfaces/HoverableModifier.h"

#include "ComponentKit/Surfaces/BorderedModifier.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace componentkit {

HoverableModifier::HoverableModifier(QWidget* content, std::optional<SurfaceStyle> fill,
                                     std::optional<SurfaceStyle> hovering, QWidget* parent)
    : SurfaceModifier(content, parent),
      env_(this),
      fill_(std::move(fill)),
      hovering_(std::move(hovering)),
      tracker_(new PointerTracker(this)),
      fade_(this) {
    overlay_ = new SurfaceOverlay(this, [this](QPainter& painter, const QRectF& rect) {
        if (auto border = look().border) paintBorder(painter, rect, *border, ColorContext::read(env_));
    });
    // Only pointer changes animate, using the `motionInteractive` token; construction, environment
    // changes and enabling jump straight to the new look.
    tracker_->setOnChange([this] { restyle(env_(env::motionInteractive)); });
    // A token change can alter the radius, fill and border at once, so the environment callback
    // restyles, re-clips and repaints the overlay.
    env_.setCallback([this] {
        restyle(std::nullopt);
        clipContent();
        overlay_->update();
    });
    content->installEventFilter(this);
    restyle(std::nullopt);
    clipContent();
}

bool HoverableModifier::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content() && event->type() == QEvent::Resize) clipContent();
    return SurfaceModifier::eventFilter(watched, event);
}

void HoverableModifier::clipContent() {
    // The content is cut to the surface's rounded corners, as the fill and border are.
    QWidget* inner = content();
    const double radius = look().clipRadius;
    // The negated test also rejects a NaN radius. With empty content or no radius, any earlier
    // mask is dropped so the content is not left cut to an old shape.
    if (!inner || inner->size().isEmpty() || !(radius > 0)) {
        if (inner) inner->clearMask();
        return;
    }
    const QPainterPath shape = roundedRectPath(QRectF(inner->rect()), radius);
    // A widget mask covers whole pixels, so the rounded path is flattened to an integer polygon.
    inner->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

HoverableLook HoverableModifier::look() {
    return hoverableLook(SurfaceTokens::read(env_), fill_, hovering_,
                         {isEnabled(), tracker_->isHovering(), tracker_->isPressed()});
}

void HoverableModifier::restyle(std::optional<Animation> animation) {
    HoverableLook current = look();
    PaintedShape target;
    if (current.fill) target.fill = current.fill->resolve(ColorContext::read(env_));
    fade_.setTarget(target, animation);
    // The opacity effect exists only while the look is dimmed, for example 0.5 while disabled, and
    // is removed again at full opacity.
    if (current.opacity < 1) {
        if (!dimming_) {
            dimming_ = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(dimming_);
        }
        dimming_->setOpacity(current.opacity);
    } else if (dimming_) {
        setGraphicsEffect(nullptr);  // deletes the effect
        dimming_ = nullptr;
    }
}

void HoverableModifier::changeEvent(QEvent* event) {
    // A change of the enabled state alone is not animated.
    if (event->type() == QEvent::EnabledChange) restyle(std::nullopt);
    SurfaceModifier::changeEvent(event);
}

void HoverableModifier::paintEvent(QPaintEvent*) {
    HoverableLook current = look();
    QPainter painter(this);
    // The square fill, clipped to the border's radius.
    fillRoundedRect(painter, QRectF(rect()), current.clipRadius, fade_.current().fill);
}

}  // namespace componentkit
