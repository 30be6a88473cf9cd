/*
 * Tests the traffic-light row. trafficLightsLook turns a spacing scale and a TrafficLightsState
 * into fills, symbols and size, and the TrafficLights widget sizes itself and draws from it.
 * Key-window state comes from a KeyWindowObserver that follows the widget's window through a
 * WindowLocator; its first value arrives only after one turn of the loop, and later changes arrive
 * at once. A click acts on the hosting simulated window, or calls the minimise or zoom callback
 * instead. A release only acts on the circle that was pressed.
 */
#include "ComponentKit/Environment.h"
#include "ComponentKit/RenderToPng.h"
#include "ComponentKit/Tokens.h"
#include "ComponentKit/Windows/KeyWindowObserver.h"
#include "ComponentKit/Windows/SimWindows.h"
#include "ComponentKit/Windows/TrafficLights.h"
#include "Platform/VirtualMainLoop.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <optional>
#include <vector>

using namespace componentkit;

namespace {

constexpr Color kRed = Color::systemRed();
constexpr Color kYellow = Color::rgb(1.0, 0.8, 0.0);
constexpr Color kGreen = Color::systemGreen();
// Every light takes this grey when its window is not key.
constexpr Color kGrey = Color::primary().opacity(0.25);
// In index order close, minimise and zoom, matching lights[0..2] of a look.
const std::array<TrafficLight, 3> kLights{TrafficLight::close, TrafficLight::minimize, TrafficLight::zoom};

std::vector<Color> fills(const TrafficLightsLook& look) {
    return {look.lights[0].fill, look.lights[1].fill, look.lights[2].fill};
}

// A window holding a row of traffic lights, its simulated window behind it.
struct Row {
    platform::VirtualMainLoop loop;
    componentkit::testing::SimWindowLocator windows;
    QWidget window;
    TrafficLights* lights;
    int minimized = 0;
    int zoomed = 0;

    // The callbacks replace the window's minimise and zoom; close has none. Running the loop
    // delivers the first key state before the test acts.
    explicit Row(bool withCallbacks = false) {
        TrafficLights::Actions actions;
        if (withCallbacks) {
            actions.onMinimize = [this] { ++minimized; };
            actions.onZoom = [this] { ++zoomed; };
        }
        lights = new TrafficLights(windows, loop, actions, &window);
        loop.runUntilIdle();
    }
    SimWindow& sim() { return windows.simFor(&window); }

    void press(TrafficLight light) {
        QTest::mousePress(lights, Qt::LeftButton, {}, lights->centerOf(light).toPoint());
    }
    void release(QPoint at) { QTest::mouseRelease(lights, Qt::LeftButton, {}, at); }
    void click(TrafficLight light) {
        press(light);
        release(lights->centerOf(light).toPoint());
    }
    void hover(bool inside) {
        if (inside) {
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QCoreApplication::sendEvent(lights, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(lights, &leave);
        }
    }
};

}  // namespace

TEST(TrafficLight, LookFollowsKeyHoverAndPress) {
    struct Case {
        const char* name;
        TrafficLightsState state;
        std::vector<Color> fills;
        bool symbols;
    };
    // Key lights are drawn at 0.85 opacity, and a press multiplies that by 0.6, for example 0.85 *
    // 0.6 = 0.51 for a pressed zoom. Hovering shows the symbols even when the window is not key.
    const Case cases[] = {
        {"not key", {}, {kGrey, kGrey, kGrey}, false},
        {"key", {.isKeyWindow = true}, {kRed.opacity(0.85), kYellow.opacity(0.85), kGreen.opacity(0.85)}, false},
        {"hovered, not key", {.isHovering = true}, {kGrey, kGrey, kGrey}, true},
        {"hovered, key", {.isKeyWindow = true, .isHovering = true},
         {kRed.opacity(0.85), kYellow.opacity(0.85), kGreen.opacity(0.85)}, true},
        {"zoom pressed, key", {.isKeyWindow = true, .pressed = {false, false, true}},
         {kRed.opacity(0.85), kYellow.opacity(0.85), kGreen.opacity(0.85 * 0.6)}, false},
        {"close pressed, not key", {.pressed = {true, false, false}}, {kGrey.opacity(0.6), kGrey, kGrey}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrafficLightsLook look = trafficLightsLook(SpacingScale::standard(), c.state);
        EXPECT_EQ(fills(look), c.fills);
        for (const TrafficLightLook& light : look.lights) {
            EXPECT_EQ(light.symbol.has_value(), c.symbols);  // all three together
            EXPECT_EQ(light.symbolColor, Color::black(0.5));
            EXPECT_EQ(light.symbolFont, Font::system(6, FontWeight::bold));
        }
        if (c.symbols) {
            EXPECT_EQ(*look.lights[0].symbol, "xmark");
            EXPECT_EQ(*look.lights[1].symbol, "minus");
            EXPECT_EQ(*look.lights[2].symbol, "arrow.up.left.and.arrow.down.right");
        }
    }
}

TEST(TrafficLight, TheRowIsThreeCirclesWithTheSmallGapBetween) {
    // A height of 12 and a width of 52 fit three 12-point circles with two 8-point gaps; relaxed
    // spacing widens each gap to 12 (width 60) and compact narrows it to 4 (width 44).
    EXPECT_EQ(trafficLightsLook(SpacingScale::standard(), {}).width(), 52);
    EXPECT_EQ(trafficLightsLook(SpacingScale::standard(), {}).height(), 12);
    EXPECT_EQ(trafficLightsLook(SpacingScale::relaxed(), {}).width(), 60);

    platform::VirtualMainLoop loop;
    componentkit::testing::SimWindowLocator windows;
    QWidget root;
    auto* lights = new TrafficLights(windows, loop, {}, &root);
    EXPECT_EQ(lights->sizeHint(), QSize(52, 12));
    // sizeHint follows a spacing change written into the environment.
    EnvScope::on(&root).write(env::spacing, SpacingScale::compact());
    EXPECT_EQ(lights->sizeHint(), QSize(44, 12));
}

TEST(TrafficLight, KeyStateArrivesAfterOneTurnAndFollowsTheWindow) {
    platform::VirtualMainLoop loop;
    componentkit::testing::SimWindowLocator windows;
    QWidget window;
    windows.simFor(&window).setKey(true);
    auto* lights = new TrafficLights(windows, loop, {}, &window);
    EXPECT_FALSE(lights->state().isKeyWindow);  // grey until the first turn
    loop.runUntilIdle();
    EXPECT_TRUE(lights->state().isKeyWindow);

    SimWindow& sim = windows.simFor(&window);
    sim.setKey(false);
    // After the first turn, key changes reach the row at once.
    EXPECT_FALSE(lights->state().isKeyWindow);
    sim.setKey(true);
    EXPECT_TRUE(lights->state().isKeyWindow);

    // Moving into another window drops the old observation and follows the new window.
    QWidget other;
    // Reparenting drops the old window's observer at once, but the new window's state waits for a
    // turn.
    lights->setParent(&other);
    EXPECT_EQ(sim.keyObserverCount(), 0u);
    loop.runUntilIdle();
    EXPECT_FALSE(lights->state().isKeyWindow);
    windows.simFor(&other).setKey(true);
    EXPECT_TRUE(lights->state().isKeyWindow);
    sim.setKey(false);
    // A change to the old window no longer reaches the row.
    EXPECT_TRUE(lights->state().isKeyWindow);

    // Taken out of its window, the row observes nothing and reads as not key.
    lights->setParent(nullptr);
    EXPECT_EQ(windows.simFor(&other).keyObserverCount(), 0u);
    // An unparented widget has no simulated window.
    EXPECT_FALSE(windows.hasWindow(lights));
    loop.runUntilIdle();
    EXPECT_FALSE(lights->state().isKeyWindow);

    lights->setParent(&window);
    loop.runUntilIdle();
    // Deleting the row removes its observer from the window.
    delete lights;
    EXPECT_EQ(sim.keyObserverCount(), 0u);
    loop.runUntilIdle();
}

TEST(TrafficLight, ObserverLeavingItsWindowReadsFalseAndLeavesNoObserver) {
    platform::VirtualMainLoop loop;
    SimWindow window;
    window.setKey(true);
    std::vector<bool> writes;
    KeyWindowObserver observer(loop, [&](bool key) { writes.push_back(key); });
    observer.movedToWindow(&window);
    // Each move queues a reading for the next turn, hence two trues.
    observer.movedToWindow(&window);  // a second move replaces, never adds
    EXPECT_EQ(window.keyObserverCount(), 1u);
    loop.runUntilIdle();
    EXPECT_EQ(writes, (std::vector<bool>{true, true}));

    // Moving to no window queues a false, and the window's later change is not observed, so only
    // one false arrives.
    observer.movedToWindow(nullptr);
    EXPECT_EQ(window.keyObserverCount(), 0u);
    window.setKey(false);
    loop.runUntilIdle();
    EXPECT_EQ(writes, (std::vector<bool>{true, true, false}));

    // A window released while observed is let go without being touched.
    auto shortLived = std::make_unique<SimWindow>();
    observer.movedToWindow(shortLived.get());
    // The destroyed window produces no reading; the later move to nullptr still adds a false.
    shortLived.reset();
    loop.runUntilIdle();
    EXPECT_EQ(writes.size(), 3u);
    observer.movedToWindow(nullptr);
    loop.runUntilIdle();
    EXPECT_EQ(writes, (std::vector<bool>{true, true, false, false}));
}

TEST(TrafficLight, ButtonsActOnTheWindowThatHostsThem) {
    Row row;
    SimApplication application;
    SimWindow elsewhere;
    // The row must act on its own window, not on the key one.
    application.makeKey(&elsewhere);  // another window is key; the row's own window is acted on
    row.click(TrafficLight::close);
    row.click(TrafficLight::minimize);
    row.click(TrafficLight::zoom);
    EXPECT_EQ(row.sim().closeCount, 1);
    EXPECT_EQ(row.sim().miniaturizeCount, 1);
    EXPECT_EQ(row.sim().zoomCount, 1);
    EXPECT_EQ(elsewhere.closeCount + elsewhere.miniaturizeCount + elsewhere.zoomCount, 0);

    Row withCallbacks(true);
    withCallbacks.click(TrafficLight::minimize);
    withCallbacks.click(TrafficLight::zoom);
    withCallbacks.click(TrafficLight::close);
    EXPECT_EQ(withCallbacks.minimized, 1);
    EXPECT_EQ(withCallbacks.zoomed, 1);
    EXPECT_EQ(withCallbacks.sim().miniaturizeCount + withCallbacks.sim().zoomCount, 0);
    EXPECT_EQ(withCallbacks.sim().closeCount, 1);  // close has no callback

    // Where no window can be found the buttons do nothing, and the callbacks still run.
    struct Nowhere final : WindowLocator {
        Window* windowFor(QWidget*) override { return nullptr; }
    } nowhere;
    int minimized = 0;
    TrafficLights orphan(nowhere, row.loop, {.onMinimize = [&] { ++minimized; }});
    row.loop.runUntilIdle();
    for (TrafficLight light : kLights) {
        QTest::mouseClick(&orphan, Qt::LeftButton, {}, orphan.centerOf(light).toPoint());
    }
    // Only the minimise callback runs, while close and zoom find no window and do nothing.
    EXPECT_EQ(minimized, 1);
    EXPECT_FALSE(orphan.state().isKeyWindow);
}

// A press dims only its own circle. A release anywhere clears the dimming, but only a release on
// the pressed circle acts.
TEST(TrafficLight, APressDimsUntilReleasedAnywhereAndOnlyAReleaseOnTheCircleActs) {
    Row row;
    row.press(TrafficLight::zoom);
    EXPECT_EQ(row.lights->state().pressed, (std::array<bool, 3>{false, false, true}));
    row.release(QPoint(row.lights->width() + 30, 40));  // released outside: undimmed, no zoom
    EXPECT_EQ(row.lights->state().pressed, (std::array<bool, 3>{}));
    EXPECT_EQ(row.sim().zoomCount, 0);

    row.press(TrafficLight::close);
    // Releasing over another circle acts on neither.
    row.release(row.lights->centerOf(TrafficLight::minimize).toPoint());
    EXPECT_EQ(row.sim().closeCount + row.sim().miniaturizeCount, 0);
}

TEST(TrafficLight, HoverShowsEverySymbolAtOnceInEitherKeyState) {
    Row row;
    for (bool key : {false, true}) {
        SCOPED_TRACE(key ? "key" : "not key");
        // Symbols must follow hover alone, whether or not the window is key.
        row.sim().setKey(key);
        row.hover(true);
        for (const auto& light : row.lights->look().lights) EXPECT_TRUE(light.symbol.has_value());
        row.hover(false);
        for (const auto& light : row.lights->look().lights) EXPECT_FALSE(light.symbol.has_value());
    }
}

TEST(TrafficLight, RendersActiveAndInactive) {
    for (bool key : {false, true}) {
        Row row;
        row.sim().setKey(key);
        row.hover(key);  // the key row also shows its symbols
        row.window.setStyleSheet("background: #ececec");
        auto* layout = new QHBoxLayout(&row.window);
        layout->setContentsMargins(12, 10, 12, 10);
        layout->addWidget(row.lights);
        layout->addStretch();
        row.window.resize(120, 32);
        QImage image = renderWidget(row.window, 4);
        // Inside the minimise circle, clear of its symbol: yellow when key, a faint grey otherwise.
        QPointF centre = row.lights->mapTo(&row.window, row.lights->centerOf(TrafficLight::minimize)) * 4;
        QColor pixel = image.pixelColor(int(centre.x()) - 18, int(centre.y()));
        if (key) {
            EXPECT_GT(pixel.red(), 200);
            EXPECT_LT(pixel.blue(), 100);
        } else {
            // Inactive grey has nearly equal red and blue.
            EXPECT_LT(std::abs(pixel.red() - pixel.blue()), 8);
        }
        // When the environment variable is set, each rendering is saved for inspection.
        if (qEnvironmentVariableIsSet("ORVANE_REVIEW_DIR")) {
            image.save(reviewImagePath(key ? "traffic-lights-key" : "traffic-lights-inactive"));
        }
    }
}
