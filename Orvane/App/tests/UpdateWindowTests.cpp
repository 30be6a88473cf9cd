/*
 * Tests drive one UpdateWindow through its pages (an update offer, download progress, and
 * one-button message pages) and check the text shown, the visible buttons, the Tab order and which
 * answer reaches the callback. The fixture owns the window and records each UpdateChoice passed to
 * an offer's callback in `choices`, so a test can count answers across repeated offers. Tests call
 * the show methods in sequence on the same window, each page replacing the previous one, and send
 * keys to the window itself with QTest.
 */
#include "Orvane/App/UpdateWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace orvane;

namespace {

struct UpdateWindowTest : ::testing::Test {
    // Handles pending events while the window still exists, since members are destroyed only after
    // this body runs.
    ~UpdateWindowTest() override { QApplication::processEvents(); }

    void offer(bool critical = false) {
        // The notes hold tag-like text so the offer test can check that it is shown verbatim
        // rather than as markup.
        window.showUpdateFound(UpdateOffer{"1.1", "1.0.0", "Faster start.\n<b>not markup</b>", critical},
                               [this](UpdateChoice c) { choices.push_back(c); });
    }
    // The visible controls that Tab reaches, in the order it reaches them from the first.
    std::vector<QWidget*> tabOrder(QWidget* first) {
        std::vector<QWidget*> order;
        QWidget* w = first;
        // A do-while, so `first` is itself checked before the walk stops on returning to it; the
        // window() test drops widgets of other windows that share the focus chain.
        do {
            if (w->isVisibleTo(&window) && (w->focusPolicy() & Qt::TabFocus) && w->window() == &window) order.push_back(w);
            w = w->nextInFocusChain();
        } while (w != first);
        return order;
    }
    std::vector<QPushButton*> visibleButtons() {
        std::vector<QPushButton*> shown;
        // Buttons are collected in this fixed order, so every expected vector must list them in
        // the same order.
        for (QPushButton* b : {window.skipButton(), window.remindButton(), window.downloadButton(), window.cancelButton(),
                               window.closeButton()}) {
            if (b->isVisibleTo(&window)) shown.push_back(b);
        }
        return shown;
    }

    UpdateWindow window;
    std::vector<UpdateChoice> choices;
};

}  // namespace

TEST_F(UpdateWindowTest, OfferShowsTheVersionAndPlainReleaseNotesWithThreeAnswers) {
    offer();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "Software Update");
    EXPECT_EQ(window.heading()->text(), "A new version of Orvane is available");
    EXPECT_EQ(window.message()->text(), "Orvane 1.1 is ready to download. You have version 1.0.0.");
    EXPECT_EQ(window.heading()->textFormat(), Qt::PlainText);
    EXPECT_EQ(window.message()->textFormat(), Qt::PlainText);
    EXPECT_EQ(window.releaseNotes()->toPlainText(), "Faster start.\n<b>not markup</b>");
    EXPECT_TRUE(window.releaseNotes()->isReadOnly());
    EXPECT_EQ(visibleButtons(),
              (std::vector<QPushButton*>{window.skipButton(), window.remindButton(), window.downloadButton()}));
    EXPECT_TRUE(window.downloadButton()->isDefault());
    // Tab starts at the release notes and then runs through the buttons left to right; hidden
    // Cancel and Close are skipped.
    EXPECT_EQ(tabOrder(window.releaseNotes()),
              (std::vector<QWidget*>{window.releaseNotes(), window.skipButton(), window.remindButton(), window.downloadButton()}));
    for (QWidget* w : tabOrder(window.releaseNotes())) EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className();
    EXPECT_FALSE(window.accessibleName().isEmpty());

    // A second offer on the same window with critical set changes only the heading's wording.
    offer(true);
    EXPECT_EQ(window.heading()->text(), "A critical update to Orvane is available");
}

TEST_F(UpdateWindowTest, EachAnswerIsGivenOnceFromMouseOrKeyboard) {
    offer();
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(choices, std::vector<UpdateChoice>{UpdateChoice::download}) << "Return is Download";
    // The offer was already answered by Return, so this click must add nothing.
    window.downloadButton()->click();
    EXPECT_EQ(choices.size(), 1u) << "an offer is answered once";

    offer();
    window.skipButton()->click();
    EXPECT_EQ(choices.back(), UpdateChoice::skipThisVersion);
    EXPECT_FALSE(window.isVisible());

    offer();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(choices.back(), UpdateChoice::remindMeLater) << "Escape is Remind Me Later";
    EXPECT_FALSE(window.isVisible());

    offer();
    // Closing without a button counts as Remind Me Later, the same as Escape.
    window.close();
    EXPECT_EQ(choices.back(), UpdateChoice::remindMeLater) << "closing too";

    offer();
    window.remindButton()->click();
    EXPECT_EQ(choices.back(), UpdateChoice::remindMeLater);
    // Five offers give five choices, one each, which also confirms that the extra click on
    // Download was ignored.
    EXPECT_EQ(choices.size(), 5u);
}

TEST_F(UpdateWindowTest, DownloadShowsProgressAndCanBeCancelled) {
    int cancels = 0;
    // 512 KiB of 2048 KiB is a quarter, so value times 4 equals maximum whatever units the bar
    // uses.
    window.showDownloadProgress("1.1", 512 * 1024, 2048 * 1024, [&] { ++cancels; });
    EXPECT_EQ(window.heading()->text(), "Downloading Orvane 1.1");
    EXPECT_TRUE(window.progress()->isVisibleTo(&window));
    EXPECT_EQ(window.progress()->value() * 4, window.progress()->maximum());
    EXPECT_EQ(visibleButtons(), std::vector<QPushButton*>{window.cancelButton()});
    EXPECT_FALSE(window.progress()->accessibleName().isEmpty());
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(window.isVisible());

    window.showDownloadProgress("1.1", 0, 100, [&] { ++cancels; });
    window.cancelButton()->click();
    EXPECT_EQ(cancels, 2);

    window.showDownloadProgress("1.1", 0, 100, [&] { ++cancels; });
    // dismiss hides the window and drops the cancel callback, so the close that follows leaves the
    // count at 2.
    window.dismiss();
    EXPECT_FALSE(window.isVisible());
    window.close();
    EXPECT_EQ(cancels, 2) << "a dismissed window forgets its callbacks";
}

TEST_F(UpdateWindowTest, MessagePagesHaveOneButton) {
    struct Case {
        std::function<void(UpdateWindow&)> show;
        const char* heading;
        const char* message;
    };
    const Case cases[] = {
        {[](UpdateWindow& w) { w.showUpToDate("1.0.0"); }, "Orvane is up to date", "Version 1.0.0 is the newest version available."},
        {[](UpdateWindow& w) { w.showError("The download is incomplete: 5 of 9 bytes arrived."); }, "The update did not succeed",
         "The download is incomplete: 5 of 9 bytes arrived."},
        {[](UpdateWindow& w) { w.showDownloadOpened("1.1", "/home/u/.cache/Orvane/Updates/Orvane-1.1.deb"); },
         "Orvane 1.1 was downloaded",
         "Its signature is genuine. It was opened with your software installer to finish the update:\n"
         "/home/u/.cache/Orvane/Updates/Orvane-1.1.deb"},
    };
    for (const auto& c : cases) {
        // Each case starts from an offer, so it checks that a message page replaces the offer's
        // three buttons and that leaving it with Return never calls the offer's callback;
        // `choices` stays empty across all cases.
        offer();
        c.show(window);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.heading()->text(), c.heading);
        EXPECT_EQ(window.message()->text(), c.message);
        EXPECT_FALSE(window.releaseNotes()->isVisibleTo(&window));
        EXPECT_EQ(visibleButtons(), std::vector<QPushButton*>{window.closeButton()});
        EXPECT_TRUE(window.closeButton()->isDefault());
        QTest::keyClick(&window, Qt::Key_Return);
        EXPECT_FALSE(window.isVisible()) << c.heading;
        EXPECT_TRUE(choices.empty()) << "a message page answers no offer";
    }
}
