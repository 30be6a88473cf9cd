#pragma once

// Turns the content into an interactive surface: a neutral fill that strengthens on hover and
// more on press, the library's border, corners clipped to the token radius, hover and press
// animated with `motionInteractive`, and half opacity while disabled. Hover and press are
// tracked also while disabled, but show only once enabled again.

#include "ComponentKit/Surfaces/Fade.h"
#include "ComponentKit/Surfaces/PointerTracker.h"
#include "ComponentKit/Surfaces/SurfaceLooks.h"
#include "ComponentKit/Surfaces/SurfaceModifier.h"

#include <optional>

class QGraphicsOpacityEffect;

namespace componentkit {

class HoverableModifier final : public SurfaceModifier {
    Q_OBJECT

public:
    HoverableModifier(QWidget* content, std::optional<SurfaceStyle> fill, std::optional<SurfaceStyle> hovering,
                      QWidget* parent = nullptr);

    HoverableLook look();
    const PointerTracker& tracker() const { return *tracker_; }
    bool isFading() const { return fade_.isAnimating(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle(std::optional<Animation> animation);
    void clipContent();

    EnvReader env_;
    std::optional<SurfaceStyle> fill_;
    std::optional<SurfaceStyle> hovering_;
    PointerTracker* tracker_;
    Fade<PaintedShape> fade_;
    SurfaceOverlay* overlay_;
    QGraphicsOpacityEffect* dimming_ = nullptr;
};

}  // namespace componentkit
