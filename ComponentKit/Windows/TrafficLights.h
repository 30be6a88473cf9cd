#pragma once

// Close, minimise and zoom buttons drawn by the view, for windows whose own title-bar
// buttons are hidden: three small circles, grey while their window is not key, showing their
// symbols while the pointer is over the row, dimmed while pressed. They act on the window
// that hosts them.

#include "ComponentKit/Color.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Font.h"
#include "ComponentKit/SpacingScale.h"
#include "ComponentKit/Windows/KeyWindowObserver.h"
#include "ComponentKit/Windows/WindowModifiers.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace componentkit {

enum class TrafficLight { close, minimize, zoom };

struct TrafficLightsState {
    bool isKeyWindow = false;
    bool isHovering = false;
    std::array<bool, 3> pressed{};  // by TrafficLight
    friend bool operator==(const TrafficLightsState&, const TrafficLightsState&) = default;
};

struct TrafficLightLook {
    Color fill;
    std::optional<std::string> symbol;  // shown only while the row is hovered
    Color symbolColor;
    Font symbolFont;
    friend bool operator==(const TrafficLightLook&, const TrafficLightLook&) = default;
};

struct TrafficLightsLook {
    double diameter = 12;
    double spacing = 0;
    std::array<TrafficLightLook, 3> lights;

    double width() const { return 3 * diameter + 2 * spacing; }
    double height() const { return diameter; }
    // The circle of `light`, from the row's left edge.
    double left(TrafficLight light) const { return static_cast<int>(light) * (diameter + spacing); }
    friend bool operator==(const TrafficLightsLook&, const TrafficLightsLook&) = default;
};

// The gap is the spacing scale's `sm`.
TrafficLightsLook trafficLightsLook(const SpacingScale& spacing, const TrafficLightsState& state);

class TrafficLights final : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> onMinimize;  // replaces minimising when set
        std::function<void()> onZoom;      // replaces zooming when set
    };

    // The key state's first answer comes one turn of `loop` after the row enters a window.
    TrafficLights(WindowLocator& locator, platform::MainLoop& loop, Actions actions = {}, QWidget* parent = nullptr);
    ~TrafficLights() override;

    const TrafficLightsState& state() const { return state_; }
    TrafficLightsLook look() const;
    // The circle's centre in widget coordinates.
    QPointF centerOf(TrafficLight light) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<TrafficLight> lightAt(QPointF position) const;
    QRectF circleRect(TrafficLight light) const;
    void setState(const TrafficLightsState& state);
    void perform(TrafficLight light);

    mutable EnvReader env_{this};
    Actions actions_;
    TrafficLightsState state_;
    WindowTracker* tracker_ = nullptr;
    Window* window_ = nullptr;
    std::weak_ptr<const void> windowLifetime_;
    KeyWindowObserver keyObserver_;
};

}  // namespace componentkit
