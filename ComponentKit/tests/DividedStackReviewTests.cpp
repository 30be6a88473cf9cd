/*
 * Renders a page of periphery form controls stacked in a vertical layout, once per colour scheme,
 * so a person can look at them. The page holds key recorders, inline steppers, disclosure rows and
 * a time range picker. Before rendering, it puts one recorder into recording, runs the clock to
 * rest and then toggles one disclosure row. The clock is advanced only partway, so that row is
 * caught in motion. The recorders share a key monitor that registers nothing.
 */
#include "ComponentKit/AppTheme.h"
#include "ComponentKit/AppearanceBridge.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Forms/DisclosureRow.h"
#include "ComponentKit/Forms/DividedStack.h"
#include "ComponentKit/Forms/InlineStepper.h"
#include "ComponentKit/Forms/KeybindingRecorder.h"
#include "ComponentKit/Forms/TimeRangePicker.h"
#include "ComponentKit/RenderToPng.h"
#include "ComponentKit/Tokens.h"
#include "Platform/SystemAppearance.h"
#include "Platform/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

using namespace componentkit;

namespace {

// The monitor registers no handler and hands back a default token, so no key press ever reaches
// the recorders.
class NoMonitor final : public LocalKeyMonitor {
public:
    Token add(Handler) override { return {}; }
    void remove(Token) override {}
};

QWidget* block(int width, int height) {
    auto* content = new QLabel(QStringLiteral("Disclosed content"));
    content->setAlignment(Qt::AlignCenter);
    content->setFixedSize(width, height);
    return content;
}

}  // namespace

// A page of the periphery form controls laid out by a divided stack, for looking at.
TEST(DividedStackReview, RenderForReviewInBothSchemes) {
    for (auto scheme : {platform::ColorScheme::dark, platform::ColorScheme::light}) {
        platform::SimulatedSystemAppearance appearance;
        appearance.setColorScheme(scheme);
        platform::VirtualMainLoop loop;
        NoMonitor monitor;
        ManualFrameClock clock;  // outlives the widgets whose motions run on it
        QWidget root;
        installSystemAppearance(&root, appearance);
        root.setAutoFillBackground(true);
        root.setPalette(QPalette(scheme == platform::ColorScheme::dark ? QColor(30, 30, 34) : QColor(236, 236, 238)));
        EnvScope::on(&root).append(writes::appTheme(AppTheme::standard()));
        // Every motion under root runs on this manual clock, so the motion state at render time is
        // set only by the calls below.
        EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));

        auto* idle = new KeybindingRecorder(Binding<std::string>::stored(""), monitor, loop);
        auto* recording = new KeybindingRecorder(Binding<std::string>::stored("⌘ J"), monitor, loop);
        auto* recorded = new KeybindingRecorder(Binding<std::string>::stored("⌃ ⇧ K"), monitor, loop);
        auto* recorders = new DividedStack(Qt::Horizontal, 12.0, {idle, recording, recorded});
        auto* steppers = new DividedStack(
            Qt::Horizontal, 24.0,
            {new InlineStepper(Binding<std::int64_t>::stored(0), 0, 10, 1),
             new InlineStepper(Binding<std::int64_t>::stored(5), 0, 10, 1),
             new InlineStepper(Binding<std::int64_t>::stored(250), 0, 1000, 50,
                               [](std::int64_t v) { return std::to_string(v) + " ms"; })});
        auto* collapsed = new DisclosureRow("Advanced options", "Rarely needed", false, block(200, 40));
        auto* expanded = new DisclosureRow("Diagnostics", std::nullopt, true, block(240, 48));
        // This row starts collapsed and is toggled only after the clock has settled, so it is the
        // only motion still under way at render time.
        auto* sliding = new DisclosureRow("Opening", std::nullopt, false, block(240, 48));
        auto* picker = new TimeRangePicker(Binding<TimeRange>::stored(TimeRange::week));
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->setSpacing(20);
        layout->addWidget(recorders);
        layout->addWidget(steppers);
        layout->addWidget(collapsed);
        layout->addWidget(expanded);
        layout->addWidget(sliding);
        layout->addWidget(picker);
        layout->addStretch(1);
        root.resize(460, 480);
        // The window is shown before recording starts, so the recorder switches state on a visible
        // widget.
        root.show();
        recording->startRecording();
        // The recording state is run to rest first, so it does not share the partial clock advance
        // given to the sliding row.
        clock.runUntilIdle();
        sliding->toggle();
        // Only 0.08 of clock time passes after the toggle, to catch the sliding row partway
        // through opening.
        clock.advance(0.08);
        // Several rounds are run because one layout pass can post further layout requests.
        for (int round = 0; round < 4; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

        const QString name = scheme == platform::ColorScheme::dark ? "periphery-dark" : "periphery-light";
        const QString path = reviewImagePath(name);
        ASSERT_TRUE(renderToPng(root, path));
        EXPECT_FALSE(QImage(path).isNull());
        // Recording is stopped before the next pass, after the image has captured it.
        recording->stopRecording();
    }
}
