/*
 * Checks the hoverable surface. hoverableLook turns surface tokens, optional fill overrides and a
 * state of enabled, hovering and pressed into a look: fill opacity, overall opacity, border and
 * clip radius. The widget tests wrap content with components().hoverable() and drive it with sent
 * or real pointer events. The tracker follows hover and press even while the surface is disabled,
 * the look shows that state only once it is enabled, and the content is clipped to the rounded
 * corners. A ManualFrameClock written into the environment lets a test finish a fade when it
 * chooses.
 */
#include "ComponentKit/Surfaces/ComponentsProxy.h"
#include "ComponentKit/TokenWrites.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QImage>
#include <QPushButton>
#include <QtTest/QTest>

using namespace componentkit;

namespace {

// Reads SurfaceTokens from a chain of writes rather than from a widget tree. The table rows with
// an empty chain are the defaults.
SurfaceTokens tokensUnder(const EnvChain& writes) {
    return SurfaceTokens::read([&](const auto& key) { return writes.read(key); });
}

// -1 marks a look with no fill at all, matching the table's "no fill" value.
double fillOpacity(const HoverableLook& look) { return look.fill ? look.fill->effectiveOpacity() : -1; }

void enter(QWidget* widget) {
    // Enter at local (5,5), with both global positions mapped from the widget so that all three
    // agree.
    QEnterEvent event(QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), widget->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(widget, &event);
}

void mouse(QWidget* widget, QEvent::Type type) {
    // The left button is held on a press and no button is held otherwise, as a real release
    // reports.
    QMouseEvent event(type, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

TEST(Hover, LookTableAtTheDefaultAndTheSettingsFillOpacity) {
    const Color red = Color::rgb(1, 0, 0);
    struct Row {
        const char* name;
        EnvChain writes;
        std::optional<SurfaceStyle> fill, hovering;
        HoverableState state;
        double fillOpacity;  // -1: no fill
        double opacity;
    };
    const EnvChain settings = writes::componentPreset(ComponentPreset::settings);
    // Worked values. The default fill is 0.05 at rest, 0.10 hovered and 0.18 pressed. The settings
    // preset scales each by 0.7, giving 0.035, 0.07 and 0.126. A disabled surface shows its rest
    // fill whatever else holds, at opacity 0.5. A hovering override replaces only the hovered fill
    // (0.6), and a press still shows the derived 0.18.
    const Row rows[] = {
        {"rest", {}, {}, {}, {true, false, false}, 0.05, 1},
        {"hovered", {}, {}, {}, {true, true, false}, 0.10, 1},
        {"pressed while hovered", {}, {}, {}, {true, true, true}, 0.18, 1},
        {"disabled, hovered and pressed", {}, {}, {}, {false, true, true}, 0.05, 0.5},
        {"settings rest", settings, {}, {}, {true, false, false}, 0.035, 1},
        {"settings hovered", settings, {}, {}, {true, true, false}, 0.07, 1},
        {"settings pressed", settings, {}, {}, {true, false, true}, 0.126, 1},
        {"overrides hovered", {}, red.opacity(0.3), red.opacity(0.6), {true, true, false}, 0.6, 1},
        {"overrides pressed keep the derived fill", {}, red.opacity(0.3), red.opacity(0.6), {true, true, true}, 0.18, 1},
        {"no background", EnvChain().write(env::hasBackground, false), {}, {}, {true, true, true}, -1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HoverableLook look = hoverableLook(tokensUnder(row.writes), row.fill, row.hovering, row.state);
        EXPECT_NEAR(fillOpacity(look), row.fillOpacity, 1e-12);
        EXPECT_EQ(look.opacity, row.opacity);
        // The clip radius of 10 and the border alpha of 0.08 are checked in every row, disabled
        // and fill-less ones included.
        EXPECT_EQ(look.clipRadius, 10);
        ASSERT_TRUE(look.border);  // the border stays in every state
        EXPECT_NEAR(look.border->stroke.color.alpha(), 0.08, 1e-12);
    }
    HoverableLook pressed = hoverableLook(tokensUnder({}), red, red, {true, false, true});
    // Even with red overrides, the pressed fill's colour is of the foreground kind.
    EXPECT_EQ(pressed.fill->style().color()->kind(), Color::Kind::foreground);
}

TEST(Hover, TracksWhileDisabledAndShowsItOnceEnabledWithoutAnimation) {
    QWidget root;
    ManualFrameClock clock;
    // The surface is parented to the root later, and only then reaches this clock through the
    // root.
    EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
    auto* button = new QPushButton(QStringLiteral("Go"));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    HoverableModifier* surface = components(button).hoverable();
    surface->setParent(&root);
    surface->resize(80, 30);

    // A press on the content both clicks it and presses the surface.
    mouse(button, QEvent::MouseButtonPress);
    EXPECT_TRUE(surface->tracker().isPressed());
    EXPECT_NEAR(fillOpacity(surface->look()), 0.18, 1e-12);
    // The press starts a fade on the manual clock, which nothing advances yet.
    EXPECT_TRUE(surface->isFading());
    mouse(button, QEvent::MouseButtonRelease);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(surface->tracker().isPressed());

    // While disabled, the enter is still tracked, but the look stays at the rest fill 0.05 and at
    // opacity 0.5.
    surface->setEnabled(false);
    enter(surface);
    EXPECT_TRUE(surface->tracker().isHovering());
    EXPECT_NEAR(fillOpacity(surface->look()), 0.05, 1e-12);
    EXPECT_EQ(surface->look().opacity, 0.5);

    // The press's fade is finished first, so isFading below can only be false if enabling starts
    // no fade of its own.
    clock.runUntilIdle();
    surface->setEnabled(true);
    // Enabling shows the tracked hover at once: 0.10.
    EXPECT_NEAR(fillOpacity(surface->look()), 0.10, 1e-12);
    EXPECT_FALSE(surface->isFading());
    EXPECT_EQ(surface->look().opacity, 1);
}

TEST(Hover, RealPointerEventsReachADisabledSurface) {
    QWidget window;
    window.resize(300, 200);
    auto* content = new QWidget;
    HoverableModifier* surface = components(content).hoverable();
    surface->setParent(&window);
    surface->setGeometry(50, 50, 100, 40);
    surface->setEnabled(false);
    window.show();
    // Waiting for exposure lets QTest's moves and presses reach the surface through the window
    // rather than being sent straight to it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // A move outside first and then inside produces an enter. (60,60) lies within the surface
    // placed at (50,50).
    QTest::mouseMove(&window, QPoint(10, 10));
    QTest::mouseMove(&window, QPoint(60, 60));
    EXPECT_TRUE(surface->tracker().isHovering());
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_TRUE(surface->tracker().isPressed());
    // Disabled shows the rest fill 0.05. Enabling shows the tracked press, 0.18, with no new press
    // needed.
    EXPECT_NEAR(fillOpacity(surface->look()), 0.05, 1e-12);  // shown only once enabled
    surface->setEnabled(true);
    EXPECT_NEAR(fillOpacity(surface->look()), 0.18, 1e-12);
    // Releasing and then moving outside the surface ends the press and then the hover.
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_FALSE(surface->tracker().isPressed());
    QTest::mouseMove(&window, QPoint(200, 150));
    EXPECT_FALSE(surface->tracker().isHovering());
}

TEST(Hover, TheContentIsCutToTheSurfacesRoundedCorners) {
    // Content that paints every pixel it has, as a row with its own background does.
    class Solid final : public QWidget {
    protected:
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(255, 0, 0)); }
    };
    QWidget root;
    EnvScope::on(&root).write(env::cornerRadius, 12.0);
    HoverableModifier* surface = components(new Solid).hoverable();
    surface->setParent(&root);
    surface->resize(120, 60);
    // Above about 5.1, the centre of pixel (1,1) lies outside a corner arc of that radius:
    // (r−1.5)·√2 > r. That is what makes (1,1) a corner to test.
    ASSERT_GT(surface->look().clipRadius, 6);
    QImage image(surface->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The image starts transparent and the content is rendered as the surface cuts it, so a cut
    // corner shows alpha 0.
    surface->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Both the red channel and the alpha must be high, so a transparent corner does not count as
    // red.
    auto red = [&](int x, int y) { return QColor(image.pixel(x, y)).red() > 200 && qAlpha(image.pixel(x, y)) > 200; };
    for (QPoint corner : {QPoint(0, 0), QPoint(119, 0), QPoint(0, 59), QPoint(119, 59), QPoint(1, 1)}) {
        EXPECT_FALSE(red(corner.x(), corner.y())) << corner.x() << "," << corner.y();
    }
    EXPECT_TRUE(red(60, 30));
    EXPECT_TRUE(red(60, 1)) << "the straight edges are not cut";
    EXPECT_TRUE(red(1, 30));

    // A new size is cut again.
    surface->resize(200, 80);
    image = QImage(surface->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    surface->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_FALSE(red(199, 79));
    EXPECT_TRUE(red(100, 40));
}
