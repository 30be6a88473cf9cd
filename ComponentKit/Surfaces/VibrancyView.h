#pragma once

// The frosted backdrop of translucent surfaces. Linux offers no behind-window blur to a
// widget, so the material is drawn as a translucent fill of the scheme's tone; the three
// settings are kept and applied on every update, never by re-creating the view.

#include "ComponentKit/Painting.h"

#include <QPainterPath>
#include <QWidget>

namespace componentkit {

enum class VibrancyMaterial {
    titlebar,
    selection,
    menu,
    popover,
    sidebar,
    headerView,
    sheet,
    windowBackground,
    hudWindow,
    fullScreenUI,
    toolTip,
    contentBackground,
    underWindowBackground,
    underPageBackground
};

enum class VibrancyBlending { behindWindow, withinWindow };

enum class VibrancyState { followsWindowActiveState, active, inactive };

// The colour standing in for `material` in `scheme`, as active or inactive.
QColor vibrancyColor(VibrancyMaterial material, bool active, const ColorContext& colors);

// Fills `path` with the material; a state that follows the window asks `window` whether it
// is active.
void paintVibrancy(QPainter& painter, const QPainterPath& path, VibrancyMaterial material, VibrancyState state,
                   const QWidget* window, const ColorContext& colors);

class VibrancyView final : public QWidget {
    Q_OBJECT

public:
    VibrancyView(VibrancyMaterial material, VibrancyBlending blending, VibrancyState state, QWidget* parent = nullptr);

    void setMaterial(VibrancyMaterial material);
    void setBlending(VibrancyBlending blending);
    void setState(VibrancyState state);

    VibrancyMaterial material() const { return material_; }
    VibrancyBlending blending() const { return blending_; }
    VibrancyState state() const { return state_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    VibrancyMaterial material_;
    VibrancyBlending blending_;
    VibrancyState state_;
};

}  // namespace componentkit
