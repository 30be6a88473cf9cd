/*
 * Tests the toast overlay, in which a ToastContainer in a host widget shows one ToastItemView card
 * for each toast of a ToastManager. Each card counts down in 0.1 s steps on the manager's
 * VirtualMainLoop, counting only while it is shown and not hovered. When the count is done, the
 * card starts its dismissal, and 150 ms later its toast is removed from the manager, which also
 * removes the card. Card movement and fades run on a ManualFrameClock written into the host's
 * environment, so the tests control time exactly. The tests also cover drag-to-dismiss, the action
 * button, the column layout, token changes and message wrapping.
 */
#include "ComponentKit/Environment.h"
#include "ComponentKit/Feedback/ToastContainer.h"
#include "ComponentKit/Feedback/ToastItemView.h"
#include "ComponentKit/FrameClock.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/Tokens.h"
#include "Platform/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

using namespace componentkit;
using namespace std::chrono_literals;

namespace {

// A window with a toast overlay, its countdowns on a virtual loop and its animations on a
// clock the test steps (or switched off).
struct Overlay {
    // The frame clock is written into the host's environment before the container is created, so
    // the container is built under it; with animate false, moves and fades reach their end at
    // once.
    explicit Overlay(bool animate = false, QSize size = QSize(480, 320)) {
        clock.setAnimationsEnabled(animate);
        host = std::make_unique<QWidget>();
        EnvScope::on(host.get()).write(env::frameClock, static_cast<FrameClock*>(&clock));
        // Placing the host away from the screen origin makes global and local coordinates differ,
        // so the mapping in send is really exercised.
        host->setGeometry(QRect(QPoint(600, 400), size));
        // The host owns the container; resetting host or deleting container directly ends it,
        // which one test relies on.
        container = new ToastContainer(host.get(), manager);
        host->show();
    }

    // Returns nullptr past the end so a test can ASSERT a missing card instead of indexing out of
    // range.
    ToastItemView* card(std::size_t i = 0) const {
        auto cards = container->cards();
        return i < cards.size() ? cards[i] : nullptr;
    }

    platform::VirtualMainLoop loop;
    // Members are destroyed in reverse order, so host (declared last) goes first, taking the
    // container and its cards before the clock, manager and loop they use.
    ToastManager manager{loop};
    ManualFrameClock clock;
    std::unique_ptr<QWidget> host;
    ToastContainer* container;
};

void send(QWidget* widget, QEvent::Type type, QPointF global, Qt::MouseButtons buttons) {
    const QPointF local = widget->mapFromGlobal(global);
    // Moves report no button of their own, while press and release report LeftButton; buttons is
    // the held state after the event.
    QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Presses at `at` (card coordinates), moves by `by` in steps, releases.
void gesture(ToastItemView* card, QPointF at, QPointF by, double* offsetBeforeRelease = nullptr) {
    const QPointF start = card->mapToGlobal(at);
    send(card, QEvent::MouseButtonPress, start, Qt::LeftButton);
    // Four equal moves, so for example by (0, 41) passes through 10.25, 20.5, 30.75 and 41.
    for (int i = 1; i <= 4; ++i) send(card, QEvent::MouseMove, start + by * (i / 4.0), Qt::LeftButton);
    // Read before release, because the release either dismisses the card or snaps the offset back
    // to zero.
    if (offsetBeforeRelease) *offsetBeforeRelease = card->dragOffset();
    send(card, QEvent::MouseButtonRelease, start + by, Qt::NoButton);
}

void click(ToastItemView* card, QPointF at) { gesture(card, at, QPointF(0, 0)); }

void hover(QWidget* widget, bool inside) {
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
}

// Steps of 0.1 s until the card starts its dismissal.
int stepsUntilDismissal(Overlay& o, ToastItemView* card) {
    int steps = 0;
    // The cap of 1000 steps stops a card that never dismisses from hanging the test.
    while (!card->isDismissing() && steps < 1000) {
        o.loop.advanceBy(100ms);
        ++steps;
    }
    return steps;
}

}  // namespace

TEST(ToastCountdown, CountsTenthsWhileTheCardIsShownThenRemovesItsToastAfterAPause) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double duration;
        int steps;
    };
    // Tenths summed as doubles and compared strictly: 1.0 is reached only on the eleventh.
    for (const Case& c : {Case{3.0, 30}, Case{4.0, 40}, Case{1.0, 11}, Case{0.0, 0}, Case{-1.0, 0}, Case{nan, 0}}) {
        SCOPED_TRACE(c.duration);
        Overlay o;
        o.manager.show("Saved", c.duration);
        ToastItemView* card = o.card();
        ASSERT_NE(card, nullptr);
        // With 3.0 the card dismisses after 30 steps; with zero, negative or NaN durations it is
        // already dismissing before any step.
        EXPECT_EQ(stepsUntilDismissal(o, card), c.steps);
        EXPECT_FALSE(card->isShown());
        // Faded, shrunk towards its bottom edge and 40 points down.
        EXPECT_EQ(card->presentation(), (ToastPresentation{40, 0, 0.94}));
        // The toast is removed exactly 150 ms after the dismissal starts: it is still there after
        // 149 ms and gone after 1 ms more.
        o.loop.advanceBy(149ms);
        EXPECT_EQ(o.manager.toasts().size(), 1u);
        o.loop.advanceBy(1ms);
        EXPECT_TRUE(o.manager.toasts().empty());
        EXPECT_TRUE(o.container->cards().empty());
        // Nothing is left on the loop, so the countdown holds no timer after removal.
        EXPECT_EQ(o.loop.pendingCount(), 0u);
    }
}

TEST(ToastCountdown, PausesWhileHoveredAndCountsOnlyTheStateAtEachStep) {
    Overlay o;
    o.manager.success("Exported", 3.0);
    ToastItemView* card = o.card();
    o.loop.advanceBy(1000ms);  // 10 counted
    hover(card, true);
    o.loop.advanceBy(5000ms);  // none counted
    EXPECT_FALSE(card->isDismissing());
    o.loop.advanceBy(50ms);
    hover(card, false);        // away again before the step ends: this step counts
    // The ten steps counted before the hover leave twenty of the thirty, and the half-elapsed step
    // at the leave is the first of them.
    EXPECT_EQ(stepsUntilDismissal(o, card), 20);
}

TEST(ToastCountdown, ACardThatLeavesTheScreenEndsItsCountAtOnceAndNeverSpins) {
    struct Case {
        const char* name;
        std::function<void(Overlay&)> leave;
    };
    // Each way of leaving the screen is tried after half a second of a ten-second toast; the toast
    // must still go once the 150 ms removal delay has passed, and no timer may be left pending.
    for (const Case& c : {Case{"window hidden", [](Overlay& o) { o.host->hide(); }},
                          Case{"window destroyed", [](Overlay& o) { o.host.reset(); }},
                          Case{"overlay removed", [](Overlay& o) { delete o.container; }}}) {
        SCOPED_TRACE(c.name);
        Overlay o;
        o.manager.show("Copied", 10.0);
        o.loop.advanceBy(500ms);
        c.leave(o);
        o.loop.advanceBy(150ms);
        EXPECT_TRUE(o.manager.toasts().empty());
        EXPECT_EQ(o.loop.pendingCount(), 0u);
    }
}

TEST(ToastCountdown, AToastWaitsWhileNoOverlayIsOnScreen) {
    Overlay o;
    o.host->hide();
    o.manager.warning("Waiting", 2.0);
    // Ten seconds pass without counting, because no card is shown.
    o.loop.advanceBy(10s);
    ASSERT_EQ(o.manager.toasts().size(), 1u);
    EXPECT_FALSE(o.card()->isShown());
    o.host->show();
    EXPECT_TRUE(o.card()->isShown());
    // Once shown, the card counts the full twenty tenths of its 2.0 s from the start.
    EXPECT_EQ(stepsUntilDismissal(o, o.card()), 20);
}

TEST(ToastCard, DragsDownPastFortyPointsDismissAndShorterOnesSnapBack) {
    struct Case {
        const char* name;
        QPointF by;
        double offsetWhileHeld;
        bool dismisses;
    };
    // The offset must exceed 40 to dismiss, sideways movement is ignored, and an upward drag holds
    // at 0. A 9-point move stays under the drag distance, so it counts as a click, and a click
    // dismisses.
    for (const Case& c : {Case{"down 41", {0, 41}, 41, true}, Case{"down 40", {0, 40}, 40, false},
                          Case{"down 40 and sideways", {30, 40}, 40, false}, Case{"up", {0, -60}, 0, false},
                          Case{"under the drag distance is a click", {0, 9}, 0, true},
                          Case{"a click", {0, 0}, 0, true}}) {
        SCOPED_TRACE(c.name);
        Overlay o;
        o.manager.show("Imported", 10.0);
        ToastItemView* card = o.card();
        const QRect rest = card->geometry();
        double held = -1;
        // Pressing at x 40, halfway down the card, stays clear of any action button.
        gesture(card, QPointF(40, card->height() / 2.0), c.by, &held);
        EXPECT_EQ(held, c.offsetWhileHeld);
        EXPECT_EQ(card->isDismissing(), c.dismisses);
        // A snap-back must restore both the offset and the exact resting geometry.
        if (!c.dismisses) {
            EXPECT_EQ(card->dragOffset(), 0);
            EXPECT_EQ(card->geometry(), rest);
        }
        o.loop.advanceBy(150ms);
        EXPECT_EQ(o.manager.toasts().empty(), c.dismisses);
    }
}

TEST(ToastCard, TheActionButtonRunsItsActionOnceThenDismisses) {
    Overlay o;
    int retries = 0;
    o.manager.error("Could not export profile.", 10.0, [&] { ++retries; });
    ToastItemView* card = o.card();
    const QRectF button = card->actionRect();
    ASSERT_FALSE(button.isEmpty());
    // The button lies in the right half of the card.
    EXPECT_GT(button.left(), card->width() / 2);
    click(card, button.center());
    EXPECT_EQ(retries, 1);
    EXPECT_TRUE(card->isDismissing());
    click(card, button.center());  // the fading card takes no second click
    // A direct performAction on the dismissing card does not run the action again either.
    card->performAction();
    EXPECT_EQ(retries, 1);
    o.loop.advanceBy(150ms);
    EXPECT_TRUE(o.manager.toasts().empty());

    // Elsewhere on the card a click only dismisses.
    o.manager.error("Could not export profile.", 10.0, [&] { ++retries; });
    // The point (20, 10) is near the left edge, away from the button.
    click(o.card(), QPointF(20, 10));
    EXPECT_TRUE(o.card()->isDismissing());
    EXPECT_EQ(retries, 1);
}

TEST(ToastCard, ShowsAButtonOnlyForALabelledActionAndTakesItsLookFromTheTokens) {
    Overlay o;
    o.manager.error("No retry", 4.0);
    o.manager.error("With retry", 4.0, [] {});
    // A label with an empty closure: the test expects this card to show no button, so both a label
    // and an action are needed.
    o.manager.add(Toast{platform::Uuid::random(), "Label only", ToastStyle::warning, 4.0, "Undo", {}});
    EXPECT_FALSE(o.card(0)->look().action.has_value());
    EXPECT_TRUE(o.card(0)->actionRect().isEmpty());
    ASSERT_TRUE(o.card(1)->look().action.has_value());
    EXPECT_EQ(o.card(1)->look().action->text, "Retry");
    EXPECT_EQ(o.card(1)->look().action->color, Color::systemRed());
    EXPECT_FALSE(o.card(2)->look().action.has_value());

    ToastCardLook look = o.card(0)->look();
    EXPECT_EQ(look.card.cornerRadius, 10);
    EXPECT_EQ(look.card.fill, ShapeStyle(Material::ultraThin));
    EXPECT_EQ(look.card.stroke, (StrokeLook{Color::primary().opacity(0.08), 0.8, StrokePlacement::inside}));
    EXPECT_EQ(look.card.shadow, Shadow::medium());
    EXPECT_EQ(look.paddingH, 12);
    EXPECT_EQ(look.paddingV, 8);
    EXPECT_EQ(look.gap, 8);
    EXPECT_EQ(look.maxWidth, 360);
    EXPECT_EQ(look.symbol, "xmark.circle.fill");
    EXPECT_EQ(look.messageLines, 2);

    // The tokens are appended on the host after the first cards exist; the card added next reads
    // the new values.
    EnvScope::on(o.host.get())
        .append(EnvChain()
                    .write(env::cornerRadius, 14.0)
                    .write(env::controlPaddingV, 4.0)
                    .write(env::spacing, SpacingScale::compact())
                    .write(env::shadow, Shadow::none())
                    .write(env::tintColor, Color::rgb(0.5, 0, 1)));
    o.manager.show("Tinted", 4.0);
    look = o.card(3)->look();
    EXPECT_EQ(look.card.cornerRadius, 14);
    EXPECT_EQ(look.paddingV, 6);
    EXPECT_EQ(look.gap, 4);
    EXPECT_EQ(look.card.shadow, Shadow::medium());  // the card's own shadow, not the token
    // The default style takes its accent from the tint token.
    EXPECT_EQ(look.accent, Color::rgb(0.5, 0, 1));
}

TEST(ToastColumn, StacksNewestAtTheBottomCentredAndAtMost360Wide) {
    struct Case {
        int hostWidth;
        int cardWidth;
    };
    // At 480 the width is capped at 360; at 300 the card is 268 wide and sits at x 16, because
    // (300 - 268) / 2 = 16.
    for (const Case& c : {Case{480, 360}, Case{300, 268}}) {
        SCOPED_TRACE(c.hostWidth);
        Overlay o(false, QSize(c.hostWidth, 400));
        o.manager.show("First", 10);
        o.manager.show("Second", 10);
        o.manager.show("Third", 10);
        auto cards = o.container->cards();
        ASSERT_EQ(cards.size(), 3u);
        EXPECT_EQ(cards[0]->toast().message, "First");
        // QRect::bottom() is one pixel above the edge, hence the +1; the newest card's edge sits
        // 24 above the host's bottom.
        EXPECT_EQ(cards[2]->geometry().bottom() + 1, 400 - 24);
        for (ToastItemView* card : cards) {
            EXPECT_EQ(card->width(), c.cardWidth);
            EXPECT_EQ(card->x(), (c.hostWidth - c.cardWidth) / 2);
        }
        // Adjacent cards are 8 apart, and the newest is at the bottom.
        EXPECT_EQ(cards[1]->geometry().bottom() + 1 + 8, cards[2]->y());
        EXPECT_EQ(cards[0]->geometry().bottom() + 1 + 8, cards[1]->y());

        // With animations off, dismissing through the manager closes the gap at once.
        o.manager.dismiss(cards[1]->toast().id);
        cards = o.container->cards();
        ASSERT_EQ(cards.size(), 2u);
        EXPECT_EQ(cards[1]->toast().message, "Third");
        EXPECT_EQ(cards[0]->geometry().bottom() + 1 + 8, cards[1]->y());
    }
}

// With animations on, the dismissed card stays as a leaving card while it fades, and the card
// above springs down into its place.
TEST(ToastColumn, MovesCardsWithASpringAndFadesRemovedOnes) {
    Overlay o(true);
    o.manager.show("First", 10);
    o.manager.show("Second", 10);
    o.clock.runUntilIdle();
    ToastItemView* first = o.card(0);
    ToastItemView* second = o.card(1);
    const int secondTop = second->y();
    const int firstTop = first->y();

    o.manager.dismiss(second->toast().id);
    EXPECT_EQ(o.container->leavingCount(), 1u);
    EXPECT_EQ(first->y(), firstTop);  // starts where it was
    o.clock.advance(0.05);
    EXPECT_GT(first->y(), firstTop);
    EXPECT_LT(second->presentation().opacity, 1);
    o.clock.runUntilIdle();
    EXPECT_EQ(first->y(), secondTop);
    EXPECT_EQ(o.container->leavingCount(), 0u);
}

TEST(ToastColumn, TwoOverlaysShowOneQueueAndTheFirstDismissalClearsBoth) {
    Overlay a;
    // The second overlay is destroyed before `a`, so it leaves the host before the host goes.
    ToastContainer second(a.host.get(), a.manager);  // a second overlay on the same manager
    a.manager.success("Support info copied.", 3.0);
    ASSERT_EQ(second.cards().size(), 1u);
    // A click on one overlay's card dismisses the shared toast, and after the 150 ms delay both
    // overlays lose their card.
    click(a.card(), QPointF(20, 10));
    a.loop.advanceBy(150ms);
    EXPECT_TRUE(a.container->cards().empty());
    EXPECT_TRUE(second.cards().empty());
}

TEST(ToastMessage, WrapsToTwoLinesAndElidesTheRest) {
    const QFont font = toQFont(Font::system(13, FontWeight::regular));
    const QString ellipsis(QChar(0x2026));
    const QString longText = QStringLiteral("The profile could not be written because the folder is read-only "
                                            "and no other place was chosen for it");
    struct Case {
        const char* name;
        QString text;
        int lines;
        bool elided;
    };
    for (const Case& c : {Case{"short", "Saved.", 1, false}, Case{"long", longText, 2, true},
                          Case{"line breaks", "one\ntwo\nthree", 2, true}, Case{"empty", "", 0, false}}) {
        SCOPED_TRACE(c.name);
        // Wraps to a width of 200 and at most 2 lines; a trimmed line may be up to 200.5 wide,
        // which allows half a point for rounding.
        const QStringList lines = wrappedLines(c.text, font, 200, 2);
        EXPECT_EQ(lines.size(), c.lines);
        for (const QString& line : lines) EXPECT_LE(QFontMetricsF(font).horizontalAdvance(line.trimmed()), 200.5);
        // Three hard-broken lines are cut to two, ending in an ellipsis, and empty text gives no
        // lines at all.
        EXPECT_EQ(!lines.isEmpty() && lines.back().endsWith(ellipsis), c.elided);
    }
}

TEST(ToastColumn, FollowsTokenChangesThatResizeTheCards) {
    Overlay o;
    o.manager.show("First", 10);
    const int before = o.card()->height();
    // Changing a token on the host resizes the existing card, and the column re-anchors its bottom
    // edge 24 above the 320-high host.
    EnvScope::on(o.host.get()).write(env::controlPaddingV, 16.0);
    EXPECT_EQ(o.card()->height(), before + 2 * (16 - 6));
    EXPECT_EQ(o.card()->geometry().bottom() + 1, 320 - 24);
}
