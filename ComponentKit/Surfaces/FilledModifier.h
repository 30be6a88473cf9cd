#pragma once

// A square-cornered background behind the content that changes between a rest, a hover and a
// pressed style. Whether the content counts as hovered or pressed is the caller's to say.
// Made from three styles, or from the `fillOpacity` token (the primary colour at 1, 2 and 3.6
// times it). Nothing is drawn while `hasBackground` is false.

#include "ComponentKit/Surfaces/SurfaceLooks.h"
#include "ComponentKit/Surfaces/SurfaceModifier.h"

#include <optional>

namespace componentkit {

class FilledModifier final : public SurfaceModifier {
    Q_OBJECT

public:
    // Styles given by the caller.
    FilledModifier(QWidget* content, bool isHovering, bool isPressed, FillStyles styles, QWidget* parent = nullptr);
    // Styles from the `fillOpacity` token.
    FilledModifier(QWidget* content, bool isHovering, bool isPressed, QWidget* parent = nullptr);

    void setHovering(bool hovering);
    void setPressed(bool pressed);

    std::optional<SurfaceStyle> look();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    EnvReader env_;
    bool hovering_;
    bool pressed_;
    std::optional<FillStyles> styles_;
};

}  // namespace componentkit
