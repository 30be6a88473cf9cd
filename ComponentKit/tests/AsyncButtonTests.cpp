/*
 * Exercises AsyncButton, which starts its action on a later main-loop turn and stays loading and
 * disabled until the action calls the Completion it was handed. A platform::VirtualMainLoop runs
 * those turns only on runUntilIdle, and a ManualFrameClock in the environment drives the look.
 * AsyncBench wraps a titled button whose action stores each Completion in pending, so a test
 * chooses when and how to answer. The cases cover a custom label view, repeated clicks, the
 * loading look and enabled state, failures with and without a handler, answers after the button is
 * gone, a handler that deletes the button, and a title with special characters.
 */
#include "ComponentKit/Buttons/AsyncButton.h"
#include "ComponentKit/FrameClock.h"
#include "Platform/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace componentkit;

namespace {

struct SaveFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Rethrows the stored exception to read its message. Only std::exception subclasses are caught,
// and the tests pass only SaveFailed, which is one.
std::string messageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
}

// An action that waits until the test answers it, and the button around it.
struct AsyncBench {
    platform::VirtualMainLoop loop;
    ManualFrameClock clock;
    QWidget root;
    int started = 0;
    // Holds each started run's Completion in start order; answer calls the newest one.
    std::vector<AsyncButton::Completion> pending;
    std::vector<std::string> errors;
    AsyncButton* button = nullptr;

    // The frame clock and button style are written on root before the button is built under it.
    // Without a handler, onError stays an empty function, and the no-handler test relies on that.
    explicit AsyncBench(ComponentButtonStyle style = ComponentButtonStyle::primary, bool withHandler = true) {
        EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
        EnvScope::on(&root).write(env::buttonStyle, style);
        AsyncButton::ErrorHandler onError;
        if (withHandler) onError = [this](std::exception_ptr error) { errors.push_back(messageOf(error)); };
        button = new AsyncButton(
            loop, QStringLiteral("Export"),
            [this](AsyncButton::Completion done) {
                ++started;
                pending.push_back(std::move(done));
            },
            std::move(onError), &root);
    }

    // Calls the newest pending Completion, with null for success or an exception for failure. It
    // then runs the loop so that anything the answer scheduled takes effect.
    void answer(std::exception_ptr error = nullptr) {
        ASSERT_FALSE(pending.empty());
        pending.back()(error);
        loop.runUntilIdle();
    }
};

}  // namespace

// The label-builder constructor must call the builder exactly once and reparent the widget into
// the button. The title stays empty, while the accessible name copies the label's text. The size
// hint is the label's hint plus the look's padding on both sides, rounded up.
TEST(AsyncButton, ALabelViewIsBuiltOnceSizesTheButtonAndHidesUnderTheSpinner) {
    platform::VirtualMainLoop loop;
    ManualFrameClock clock;
    QWidget root;
    EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
    EnvScope::on(&root).write(env::buttonStyle, ComponentButtonStyle::primary);
    int built = 0;
    int started = 0;
    std::vector<AsyncButton::Completion> pending;
    QPointer<QLabel> label;
    auto* button = new AsyncButton(
        loop,
        [&](AsyncButton::Completion done) {
            ++started;
            pending.push_back(std::move(done));
        },
        {},
        [&]() -> QWidget* {
            ++built;
            label = new QLabel(QStringLiteral("Export everything to a file"));
            return label;
        },
        &root);
    ASSERT_TRUE(label);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(button->labelView(), label.data());
    EXPECT_EQ(label->parentWidget(), button);
    EXPECT_EQ(button->title(), QString());
    EXPECT_EQ(button->accessibleName(), "Export everything to a file") << "named for screen readers";
    const ButtonLook look = button->targetLook();
    EXPECT_EQ(button->sizeHint(), QSize(int(std::ceil(label->sizeHint().width() + 2 * look.paddingH)),
                                        int(std::ceil(label->sizeHint().height() + 2 * look.paddingV))));
    button->resize(button->sizeHint());
    root.show();
    EXPECT_TRUE(button->rect().contains(label->geometry()));

    // A click on the label reaches the button.
    QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    loop.runUntilIdle();
    EXPECT_EQ(started, 1);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(label->graphicsEffect());
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->opacity(), 0) << "hidden under the spinner";
    EXPECT_TRUE(label->isVisible()) << "but still taking its room";
    const QSize running = button->sizeHint();
    pending.back()(nullptr);
    loop.runUntilIdle();
    EXPECT_EQ(effect->opacity(), 1);
    EXPECT_EQ(button->sizeHint(), running) << "the button keeps its size";
    EXPECT_EQ(built, 1);
}

// A click, a double-click, a stray release and a direct tap all happen before the loop runs, yet
// only one action starts because the button is already running. After a success answer the button
// is idle again, and a new click starts a second run.
TEST(AsyncButton, ADoubleClickRunsTheActionOnce) {
    AsyncBench bench;
    QTest::mouseClick(bench.button, Qt::LeftButton);
    QTest::mouseDClick(bench.button, Qt::LeftButton);
    QTest::mouseRelease(bench.button, Qt::LeftButton);
    bench.button->tap();
    EXPECT_EQ(bench.started, 0);  // the action starts on a later turn
    bench.loop.runUntilIdle();
    EXPECT_EQ(bench.started, 1);

    bench.answer();
    EXPECT_FALSE(bench.button->isRunning());
    QTest::mouseClick(bench.button, Qt::LeftButton);
    bench.loop.runUntilIdle();
    EXPECT_EQ(bench.started, 2);
}

// Loading here comes from the button's own running state, not from the isButtonLoading value
// written on root. Tap switches the look at once, before the action starts: label hidden, spinner
// at scale 0.6, overall opacity 0.5, and the same size hint.
TEST(AsyncButton, TheLookSeesLoadingExactlyWhileTheActionRuns) {
    AsyncBench bench;
    // An outer loading write does not reach the button's look.
    EnvScope::on(&bench.root).write(env::isButtonLoading, true);
    const QSize idleSize = bench.button->sizeHint();
    EXPECT_FALSE(bench.button->state().loading);
    EXPECT_TRUE(bench.button->state().enabled);

    bench.button->tap();
    ButtonLook running = bench.button->presentedLook();
    EXPECT_TRUE(bench.button->state().loading);
    EXPECT_FALSE(bench.button->state().enabled);
    EXPECT_EQ(running.labelOpacity, 0);
    EXPECT_EQ(running.spinnerScale, 0.6);
    EXPECT_EQ(running.opacity, 0.5);
    EXPECT_EQ(bench.button->sizeHint(), idleSize);

    bench.loop.runUntilIdle();
    EXPECT_TRUE(bench.button->state().loading);  // until the action answers
    bench.answer();
    EXPECT_FALSE(bench.button->state().loading);
    EXPECT_TRUE(bench.button->state().enabled);
    EXPECT_EQ(bench.button->presentedLook().labelOpacity, 1);
    EXPECT_TRUE(bench.errors.empty());
}

// With the link style the look dims to opacity 0.4 while running and acceptsClicks is false, so
// the extra click starts no second run.
TEST(AsyncButton, ALabelOnlyLookIsStillDisabledWhileRunning) {
    AsyncBench bench(ComponentButtonStyle::link);
    bench.button->tap();
    bench.loop.runUntilIdle();
    EXPECT_EQ(bench.button->targetLook().opacity, 0.4);
    EXPECT_FALSE(bench.button->acceptsClicks());
    QTest::mouseClick(bench.button, Qt::LeftButton);
    bench.loop.runUntilIdle();
    EXPECT_EQ(bench.started, 1);
}

// Only the first answer of a run counts, so "disk full" is reported once and the later error and
// success are dropped. Afterwards the button is idle and clickable again.
TEST(AsyncButton, AFailureReachesTheHandlerOnceAndTheButtonIsIdleAgain) {
    AsyncBench bench;
    bench.button->tap();
    bench.loop.runUntilIdle();
    bench.pending.back()(std::make_exception_ptr(SaveFailed("disk full")));
    bench.pending.back()(std::make_exception_ptr(SaveFailed("again")));  // late answers count for nothing
    bench.pending.back()(nullptr);
    bench.loop.runUntilIdle();
    EXPECT_EQ(bench.errors, std::vector<std::string>{"disk full"});
    EXPECT_FALSE(bench.button->isRunning());
    EXPECT_TRUE(bench.button->acceptsClicks());

    // A throwing action fails the same way.
    platform::VirtualMainLoop loop;
    std::vector<std::string> errors;
    AsyncButton throwing(
        loop, QStringLiteral("Import"), [](AsyncButton::Completion) { throw SaveFailed("bad file"); },
        [&errors](std::exception_ptr error) { errors.push_back(messageOf(error)); });
    throwing.tap();
    loop.runUntilIdle();
    EXPECT_EQ(errors, std::vector<std::string>{"bad file"});
    EXPECT_FALSE(throwing.isRunning());
}

// Without a handler the error is dropped, and the button still returns to idle and accepts clicks.
TEST(AsyncButton, AFailureWithoutAHandlerLeavesNoTrace) {
    AsyncBench bench(ComponentButtonStyle::secondary, /*withHandler=*/false);
    bench.button->tap();
    bench.loop.runUntilIdle();
    bench.answer(std::make_exception_ptr(SaveFailed("ignored")));
    EXPECT_FALSE(bench.button->isRunning());
    EXPECT_TRUE(bench.button->acceptsClicks());
}

// Once the button is deleted, answering its pending Completion must reach neither the button nor
// the handler. In the second case the tap has scheduled the action but the loop has not yet run.
// The action still starts after deletion, and its answer leaves no work queued.
TEST(AsyncButton, ACompletionAfterTheButtonIsGoneTouchesNothing) {
    AsyncBench bench;
    bench.button->tap();
    bench.loop.runUntilIdle();
    delete bench.button;
    bench.answer(std::make_exception_ptr(SaveFailed("too late")));
    EXPECT_TRUE(bench.errors.empty());

    // An action started just before the button went still runs, and its answer goes nowhere.
    AsyncBench second;
    second.button->tap();
    delete second.button;
    second.loop.runUntilIdle();
    EXPECT_EQ(second.started, 1);
    second.answer();
    EXPECT_EQ(second.loop.pendingCount(), 0u);
}

// The action fails synchronously, and the handler deletes the button from inside the failure path.
// QPointer then shows the button is gone.
TEST(AsyncButton, AHandlerThatDeletesTheButtonIsSafe) {
    platform::VirtualMainLoop loop;
    QPointer<AsyncButton> button;
    button = new AsyncButton(
        loop, QStringLiteral("Remove"), [](AsyncButton::Completion done) { done(std::make_exception_ptr(SaveFailed("x"))); },
        [&button](std::exception_ptr) { delete button.data(); });
    button->tap();
    loop.runUntilIdle();
    EXPECT_TRUE(button.isNull());
}

// The text is shown as given: the ampersand makes no keyboard shortcut and %1 is not substituted.
TEST(AsyncButton, TheTitleIsShownExactlyAsPassed) {
    platform::VirtualMainLoop loop;
    AsyncButton button(loop, QStringLiteral("&Retry %1"), [](AsyncButton::Completion done) { done(nullptr); });
    EXPECT_EQ(button.title(), QStringLiteral("&Retry %1"));
    EXPECT_TRUE(button.shortcut().isEmpty());
}
