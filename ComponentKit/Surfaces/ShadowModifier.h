#pragma once

// A drop shadow of the content: the caller's shadow, else the `shadow` token.

#include "ComponentKit/Surfaces/SurfaceLooks.h"
#include "ComponentKit/Surfaces/SurfaceModifier.h"

#include <optional>

class QGraphicsDropShadowEffect;

namespace componentkit {

class ShadowModifier final : public SurfaceModifier {
    Q_OBJECT

public:
    ShadowModifier(QWidget* content, std::optional<Shadow> override, QWidget* parent = nullptr);

    Shadow look();

protected:
    void showEvent(QShowEvent*) override;

private:
    void apply();

    EnvReader env_;
    std::optional<Shadow> override_;
    QGraphicsDropShadowEffect* effect_;
};

}  // namespace componentkit
