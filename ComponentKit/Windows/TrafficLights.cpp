/*
 * Draws and drives the three window buttons. trafficLightsLook turns the spacing and the state
 * into each circle's colours and symbol. The widget keeps a TrafficLightsState fed by hover,
 * presses and its window's key state, and repaints whenever it changes. A WindowTracker reports
 * the window the widget sits in; that window feeds the key observer and receives the actions, but
 * only while its lifetime token is alive. A press and a release on the same circle perform that
 * light's action.
 */
#include "ComponentKit/Windows/TrafficLights.h"

#include "ComponentKit/Painting.h"
#include "ComponentKit/SymbolRegistry.h"
#include "ComponentKit/Tokens.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace componentkit {

namespace {

// The colour and symbol name of one light, kept in TrafficLight order.
struct LightKind {
    Color color;
    const char* symbol;
};

// The platform's standard red, yellow and green.
constexpr std::array<LightKind, 3> kLights{{
    {Color::systemRed(), "xmark"},
    {Color::rgb(1.0, 0.8, 0.0), "minus"},
    {Color::systemGreen(), "arrow.up.left.and.arrow.down.right"},
}};

}  // namespace

TrafficLightsLook trafficLightsLook(const SpacingScale& spacing, const TrafficLightsState& state) {
    TrafficLightsLook look;
    look.spacing = spacing.sm;
    for (std::size_t i = 0; i < kLights.size(); ++i) {
        // Windows that are not key show all three circles alike, in faint primary. A press adds a
        // further opacity to whichever colour applies.
        Color color = state.isKeyWindow ? kLights[i].color.opacity(0.85) : Color::primary().opacity(0.25);
        TrafficLightLook& light = look.lights[i];
        light.fill = state.pressed[i] ? color.opacity(0.6) : color;
        // The symbol stays empty unless hovering, so paintEvent then draws no glyph.
        if (state.isHovering) light.symbol = kLights[i].symbol;
        light.symbolColor = Color::black(0.5);
        light.symbolFont = Font::system(6, FontWeight::bold);
    }
    return look;
}

TrafficLights::TrafficLights(WindowLocator& locator, platform::MainLoop& loop, Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), keyObserver_(loop, [this](bool isKey) {
          TrafficLightsState next = state_;
          next.isKeyWindow = isKey;
          setState(next);
      }) {
    setAttribute(Qt::WA_NoSystemBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // On each change of window, this records the window and its lifetime token and tells the key
    // observer. A null window leaves an empty token, which counts as expired.
    tracker_ = new WindowTracker(this, locator, [this](Window* window) {
        window_ = window;
        windowLifetime_ = window ? window->lifetime() : std::weak_ptr<const void>();
        keyObserver_.movedToWindow(window);
    });
}

// The tracker goes first, so that nothing it hears while the widget is torn down reaches the
// members already gone.
TrafficLights::~TrafficLights() { delete tracker_; }

// The look is recomputed on every call from the environment's spacing, so sizes follow changes to
// the environment.
TrafficLightsLook TrafficLights::look() const { return trafficLightsLook(env_(env::spacing), state_); }

QSize TrafficLights::sizeHint() const {
    TrafficLightsLook current = look();
    // Rounded up so the row always fits. Example: diameter 12 and spacing 8 give 3·12 + 2·8 = 52
    // wide and 12 high.
    return QSize(int(std::ceil(current.width())), int(std::ceil(current.height())));
}

QRectF TrafficLights::circleRect(TrafficLight light) const {
    TrafficLightsLook current = look();
    // Circles are centred vertically in whatever height the widget has, and placed from its left
    // edge. Example: spacing 8 puts zoom at 2·(12 + 8) = 40.
    double top = (height() - current.diameter) / 2;
    return QRectF(current.left(light), top, current.diameter, current.diameter);
}

QPointF TrafficLights::centerOf(TrafficLight light) const { return circleRect(light).center(); }

std::optional<TrafficLight> TrafficLights::lightAt(QPointF position) const {
    for (TrafficLight light : {TrafficLight::close, TrafficLight::minimize, TrafficLight::zoom}) {
        if (circleRect(light).contains(position)) return light;
    }
    return std::nullopt;
}

void TrafficLights::setState(const TrafficLightsState& state) {
    // Unchanged states cause no repaint.
    if (state == state_) return;
    state_ = state;
    update();
}

void TrafficLights::paintEvent(QPaintEvent*) {
    const TrafficLightsLook current = look();
    const ColorContext colors = ColorContext::read(env_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (TrafficLight light : {TrafficLight::close, TrafficLight::minimize, TrafficLight::zoom}) {
        const TrafficLightLook& lightLook = current.lights[static_cast<std::size_t>(light)];
        QRectF circle = circleRect(light);
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(lightLook.fill, colors));
        painter.drawEllipse(circle);
        if (lightLook.symbol) {
            // The glyph is drawn in a square as wide as the symbol font size, centred in the
            // circle.
            double side = lightLook.symbolFont.size;
            QRectF glyph(circle.center().x() - side / 2, circle.center().y() - side / 2, side, side);
            SymbolRegistry::shared().paint(painter, glyph, *lightLook.symbol, toQColor(lightLook.symbolColor, colors));
        }
    }
}

void TrafficLights::enterEvent(QEnterEvent*) {
    TrafficLightsState next = state_;
    next.isHovering = true;
    setState(next);
}

void TrafficLights::leaveEvent(QEvent*) {
    TrafficLightsState next = state_;
    next.isHovering = false;
    setState(next);
}

void TrafficLights::mousePressEvent(QMouseEvent* event) {
    auto light = lightAt(event->position());
    // Presses that miss the circles, or use another button, go to the base class so parents can
    // handle them.
    if (!light || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    TrafficLightsState next = state_;
    next.pressed[static_cast<std::size_t>(*light)] = true;
    setState(next);
    event->accept();
}

void TrafficLights::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    TrafficLightsState next = state_;
    std::optional<TrafficLight> pressed;
    // Every pressed flag is cleared, whichever circle the release lands on.
    for (std::size_t i = 0; i < next.pressed.size(); ++i) {
        if (next.pressed[i]) pressed = static_cast<TrafficLight>(i);
        next.pressed[i] = false;
    }
    setState(next);
    // A click is a press and a release on the same circle.
    if (pressed && lightAt(event->position()) == pressed) perform(*pressed);
}

void TrafficLights::perform(TrafficLight light) {
    // window_ is used only while its lifetime token is alive. Close has no override, so with no
    // window it does nothing; minimise and zoom still run their handlers when these are set.
    Window* window = windowLifetime_.expired() ? nullptr : window_;
    switch (light) {
        case TrafficLight::close:
            if (window) window->close();
            return;
        case TrafficLight::minimize:
            if (actions_.onMinimize) return actions_.onMinimize();
            if (window) window->miniaturize();
            return;
        case TrafficLight::zoom:
            if (actions_.onZoom) return actions_.onZoom();
            if (window) window->zoom();
            return;
    }
}

}  // namespace componentkit
