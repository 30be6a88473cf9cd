#pragma once

// An outline along the content's edge, inside its frame, with the token corner radius. A
// caller's colour and line width replace the primary colour and `borderWidth`; the colour is
// faded by `borderOpacity` all the same.

#include "ComponentKit/Surfaces/SurfaceLooks.h"
#include "ComponentKit/Surfaces/SurfaceModifier.h"

#include <optional>

namespace componentkit {

class SurfaceOverlay;

class BorderedModifier final : public SurfaceModifier {
    Q_OBJECT

public:
    BorderedModifier(QWidget* content, std::optional<Color> color, std::optional<double> lineWidth,
                     QWidget* parent = nullptr);

    std::optional<BorderLook> look();

private:
    EnvReader env_;
    SurfaceOverlay* overlay_;
    std::optional<Color> color_;
    std::optional<double> lineWidth_;
};

// Draws `border` inside `rect`.
void paintBorder(QPainter& painter, const QRectF& rect, const BorderLook& border, const ColorContext& colors);

}  // namespace componentkit
