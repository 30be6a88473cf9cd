/*
 * Draws vibrancy materials as translucent fills. Each platform material is mapped to one of four
 * Material thicknesses and resolved to a colour in the context's scheme; the heads-up material is
 * forced dark, and an inactive material becomes opaque. `paintVibrancy` decides whether the
 * material is active from its state, and VibrancyView fills its whole rectangle, repainting after
 * each setter and on activation changes.
 */
#include "ComponentKit/Surfaces/VibrancyView.h"

#include "ComponentKit/Environment.h"

#include <QEvent>
#include <QPainter>

namespace componentkit {

namespace {

// The material each platform material reads as: how much of the backdrop it hides.
Material thickness(VibrancyMaterial material) {
    // The switch names every enumerator; the return after it serves only values outside the enum.
    switch (material) {
        case VibrancyMaterial::selection:
        case VibrancyMaterial::toolTip: return Material::thin;
        case VibrancyMaterial::titlebar:
        case VibrancyMaterial::headerView:
        case VibrancyMaterial::sidebar:
        case VibrancyMaterial::underWindowBackground: return Material::regular;
        case VibrancyMaterial::menu:
        case VibrancyMaterial::popover:
        case VibrancyMaterial::sheet:
        case VibrancyMaterial::fullScreenUI:
        case VibrancyMaterial::hudWindow: return Material::thick;
        case VibrancyMaterial::windowBackground:
        case VibrancyMaterial::contentBackground:
        case VibrancyMaterial::underPageBackground: return Material::ultraThick;
    }
    return Material::regular;
}

}  // namespace

QColor vibrancyColor(VibrancyMaterial material, bool active, const ColorContext& colors) {
    ColorContext context = colors;
    // The heads-up material is dark in either scheme.
    if (material == VibrancyMaterial::hudWindow) context.scheme = platform::ColorScheme::dark;
    // For example, `hudWindow` in a light scheme still resolves `Material::thick` against the dark
    // scheme.
    QColor color = toQColor(ShapeStyle(thickness(material)), context);
    // An inactive material stops showing the backdrop: it turns opaque.
    if (!active) color.setAlphaF(1.0f);
    return color;
}

void paintVibrancy(QPainter& painter, const QPainterPath& path, VibrancyMaterial material, VibrancyState state,
                   const QWidget* window, const ColorContext& colors) {
    bool active = true;
    switch (state) {
        case VibrancyState::active: active = true; break;
        case VibrancyState::inactive: active = false; break;
        // Without a window, a state that follows the window counts as active.
        case VibrancyState::followsWindowActiveState: active = !window || window->isActiveWindow(); break;
    }
    // Saving and restoring keeps the antialiasing hint from leaking into the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, vibrancyColor(material, active, colors));
    painter.restore();
}

VibrancyView::VibrancyView(VibrancyMaterial material, VibrancyBlending blending, VibrancyState state, QWidget* parent)
    : QWidget(parent), material_(material), blending_(blending), state_(state) {
    // The view lets every pointer event through to the widgets behind it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VibrancyView::setMaterial(VibrancyMaterial material) {
    material_ = material;
    update();
}

void VibrancyView::setBlending(VibrancyBlending blending) {
    blending_ = blending;
    update();
}

void VibrancyView::setState(VibrancyState state) {
    state_ = state;
    update();
}

void VibrancyView::changeEvent(QEvent* event) {
    // Repainting on activation changes lets `followsWindowActiveState` follow the window's focus.
    if (event->type() == QEvent::ActivationChange) update();
    QWidget::changeEvent(event);
}

void VibrancyView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QPainterPath path;
    path.addRect(QRectF(rect()));
    paintVibrancy(painter, path, material_, state_, window(), ColorContext::at(this));
}

}  // namespace componentkit
