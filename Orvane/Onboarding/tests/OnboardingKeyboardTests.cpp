// Onboarding with the keyboard alone: every step's buttons and cards are named Tab stops, and
// Enter walks from the welcome to the end, choosing a preset on the way.
#include "FlowFixture.h"

#include "ComponentKit/tests/KeyboardWalk.h"
#include "Orvane/Configuration/OnboardingPreset.h"

#include <gtest/gtest.h>

#include <QAccessible>

using namespace orvane;
using namespace orvane::onboarding;
using namespace orvane::onboarding::testing;
using namespace componentkit::testing;
using Step = OnboardingStep;

namespace {

QAccessibleInterface* accessible(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

class OnboardingKeyboardWalk : public FlowFixture {};

TEST_F(OnboardingKeyboardWalk, EveryStepIsWalkedAndTheFlowFinishedFromTheKeys) {
    makeFlow();
    activateForKeyboard(*flow);
    setPermissions(false, false);
    settle();
    std::vector<Step> seen;
    for (int guard = 0; guard < 12 && dismissals == 0; ++guard) {
        const Step step = flow->step();
        SCOPED_TRACE(int(step));
        seen.push_back(step);
        settle();

        const std::vector<QWidget*> reached = tabRound(*flow);
        EXPECT_EQ(unreached(*flow, reached), std::vector<std::string>{});
        for (QWidget* stop : reached) {
            EXPECT_FALSE(accessible(stop)->text(QAccessible::Name).isEmpty()) << "unnamed: " << described(stop);
        }
        // The last step has its own button instead of the footer's.
        QWidget* main = flow->primaryButton();
        if (step == Step::ready) {
            ASSERT_NE(page<ReadyOnboardingStepView>(), nullptr);
            main = page<ReadyOnboardingStepView>()->getStartedButton();
        }
        auto at = [&](QWidget* widget) { return std::find(reached.begin(), reached.end(), widget) - reached.begin(); };
        ASSERT_LT(at(main), std::ptrdiff_t(reached.size()));
        if (flow->backButton()->isPresent()) {
            EXPECT_LT(at(flow->backButton()), std::ptrdiff_t(reached.size()));
        } else {
            EXPECT_EQ(at(flow->backButton()), std::ptrdiff_t(reached.size())) << "a hidden back button is a stop";
        }

        switch (step) {
            case Step::accessibility:
            case Step::inputMonitoring: {
                auto* permission = page<PermissionOnboardingStepView>();
                ASSERT_NE(permission, nullptr);
                // Granting from the keyboard asks the system; then the user comes back with access.
                ASSERT_TRUE(tabTo(*flow, permission->grantButton()));
                QTest::keyClick(permission->grantButton(), Qt::Key_Return);
                settle();
                if (step == Step::accessibility) setPermissions(true, false);
                else setPermissions(true, true);
                settle();
                break;
            }
            case Step::presets: {
                auto* presets = page<PresetOnboardingStepView>();
                ASSERT_NE(presets, nullptr);
                PresetCard* chosen = nullptr;
                for (PresetCard* card : presets->cards()) {
                    EXPECT_EQ(accessible(card)->role(), QAccessible::RadioButton);
                    EXPECT_EQ(accessible(card)->state().checked, card->isSelected());
                    if (card->preset() == OnboardingPreset::symbolsOnly) chosen = card;
                }
                ASSERT_NE(chosen, nullptr);
                // As a radio group: the chosen card is the group's one Tab stop, and the arrows
                // choose as they move.
                PresetCard* current = nullptr;
                for (PresetCard* card : presets->cards()) {
                    if (card->isSelected()) current = card;
                    EXPECT_EQ(std::count(reached.begin(), reached.end(), card), card->isSelected() ? 1 : 0);
                }
                ASSERT_NE(current, nullptr);
                ASSERT_TRUE(tabTo(*flow, current));
                for (std::size_t i = 0; i < presets->cards().size() && !chosen->isSelected(); ++i) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                    settle();
                    EXPECT_TRUE(QApplication::focusWidget() && static_cast<PresetCard*>(QApplication::focusWidget())->isSelected())
                        << "the card the arrow moves to is chosen";
                }
                EXPECT_TRUE(chosen->isSelected());
                EXPECT_EQ(QApplication::focusWidget(), chosen);
                EXPECT_TRUE(accessible(chosen)->state().checked);
                break;
            }
            default: break;
        }
        // Enter on the main button goes on, or finishes on the last step.
        ASSERT_TRUE(tabTo(*flow, main));
        QTest::keyClick(main, Qt::Key_Return);
        settle();
        loop.advanceBy(std::chrono::seconds(1));  // the last step finishes after a short pause
        settle();
    }
    EXPECT_EQ(seen, (std::vector<Step>{Step::welcome, Step::accessibility, Step::inputMonitoring, Step::presets,
                                       Step::ready}));
    EXPECT_EQ(dismissals, 1);
    EXPECT_TRUE(model->onboardingCompletedValue().get());
    EXPECT_EQ(model->remapConfiguration().behaviors.size(), presetBehaviors(OnboardingPreset::symbolsOnly).size());
}

TEST_F(OnboardingKeyboardWalk, TheBackButtonGoesBackFromTheKeyboardAndIsNoStopWhileHidden) {
    makeFlow();
    activateForKeyboard(*flow);
    EXPECT_EQ(flow->backButton()->focusPolicy(), Qt::NoFocus) << "on the welcome page";
    advanceTo(Step::accessibility);
    settle();
    ASSERT_TRUE(flow->backButton()->isPresent());
    EXPECT_EQ(accessible(flow->backButton())->text(QAccessible::Name), "Back");
    ASSERT_TRUE(tabTo(*flow, flow->backButton()));
    // The focus moves once, to the first step's heading: a reader says the step once, not
    // first whatever follows the Back button that hides.
    struct FocusCount : QObject {
        std::vector<QWidget*> gained;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && event->type() == QEvent::FocusIn)
                gained.push_back(widget);
            return false;
        }
    } focus;
    qApp->installEventFilter(&focus);
    QTest::keyClick(flow->backButton(), Qt::Key_Space);
    settle();
    qApp->removeEventFilter(&focus);
    EXPECT_EQ(flow->step(), Step::welcome);
    ASSERT_EQ(focus.gained.size(), 1u);
    EXPECT_TRUE(accessible(focus.gained[0])->text(QAccessible::Name).startsWith("Step 1 of 5"))
        << accessible(focus.gained[0])->text(QAccessible::Name).toStdString();
}

}  // namespace
