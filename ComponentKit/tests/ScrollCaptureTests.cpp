/*
 * Checks how Qt wheel events become ScrollWheelEvent values and how a ScrollCapture attached to a
 * widget delivers them. rawScroll reads the Qt event, and scrollWheelEvent turns that raw form
 * into points, a precise flag and a phase. onScrollWheel returns the capture, and setOnEvent can
 * swap its callback later. The second test sends events straight to the content widget, then
 * checks which callback saw them and that neither the widget's own handler nor its parent did.
 */
#include "ComponentKit/Windows/ScrollCapture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWheelEvent>
#include <QWidget>

#include <vector>

using namespace componentkit;

namespace {

// Every event sits at (5, 5) with no buttons and no modifiers; only the pixel delta, the angle
// delta in eighths of a degree (120 per notch) and the phase vary.
QWheelEvent wheel(QPoint pixels, QPoint angle, Qt::ScrollPhase phase = Qt::NoScrollPhase) {
    return QWheelEvent(QPointF(5, 5), QPointF(5, 5), pixels, angle, Qt::NoButton, Qt::NoModifier, phase, false);
}

// Counts the wheel events that reach it.
class WheelSink final : public QWidget {
public:
    using QWidget::QWidget;
    int wheels = 0;

protected:
    // Ignoring after counting lets an event go on to the parent, so a zero count on both the
    // content and the outer widget means the capture took it first.
    void wheelEvent(QWheelEvent* event) override {
        ++wheels;
        event->ignore();
    }
};

}  // namespace

TEST(ScrollCapture, WheelLinesCountTenPointsAndPreciseDeltasPassUnchanged) {
    struct Case {
        const char* name;
        QWheelEvent event;
        ScrollWheelEvent expected;
    };
    // A notch of -120 gives -10 points and a half notch of 60 gives 5. The cases with a scroll
    // phase report their pixel delta unchanged and are marked precise, and Qt's momentum phase
    // maps to no phase.
    const Case cases[] = {
        {"one line down", wheel({}, {0, -120}), {0, -10, false, ScrollPhase::none}},
        {"half a notch sideways", wheel({}, {60, 0}), {5, 0, false, ScrollPhase::none}},
        {"trackpad", wheel({0, 3}, {0, 24}, Qt::ScrollUpdate), {0, 3, true, ScrollPhase::changed}},
        {"trackpad begins", wheel({-2, 0}, {-16, 0}, Qt::ScrollBegin), {-2, 0, true, ScrollPhase::began}},
        {"trackpad ends", wheel({0, 0}, {0, 0}, Qt::ScrollEnd), {0, 0, true, ScrollPhase::ended}},
        {"momentum is not a phase", wheel({0, 7}, {0, 56}, Qt::ScrollMomentum), {0, 7, true, ScrollPhase::none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scrollWheelEvent(rawScroll(c.event)), c.expected);
    }
    // A value that is already precise keeps its fractional delta of 3.5.
    EXPECT_EQ(scrollWheelEvent({0, 3.5, true, ScrollPhase::changed}), (ScrollWheelEvent{0, 3.5, true, ScrollPhase::changed}));
}

TEST(ScrollCapture, TheLatestCallbackReceivesEventsAndNothingReachesFurther) {
    WheelSink outer;
    auto* content = new WheelSink(&outer);
    std::vector<ScrollWheelEvent> first;
    std::vector<ScrollWheelEvent> second;
    ScrollCapture* capture = onScrollWheel(content, [&](const ScrollWheelEvent& e) { first.push_back(e); });

    QWheelEvent line = wheel({}, {0, -120});
    QCoreApplication::sendEvent(content, &line);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].deltaY, -10);

    // Once the callback is replaced, only the new one receives events; the first still holds its
    // single entry.
    capture->setOnEvent([&](const ScrollWheelEvent& e) { second.push_back(e); });
    QWheelEvent onContent = wheel({0, 4}, {0, 32});
    QCoreApplication::sendEvent(content, &onContent);
    EXPECT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].deltaY, 4);
    // The capture accepts the event, and neither the content's own wheelEvent nor its parent's
    // ever runs.
    EXPECT_TRUE(onContent.isAccepted());
    EXPECT_EQ(content->wheels, 0);
    EXPECT_EQ(outer.wheels, 0);
}
