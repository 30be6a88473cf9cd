/*
 * Google Test cases that drive OnboardingFlowView through FlowFixture. Most build a fresh flow,
 * walk it to a step with both permissions granted, then set the condition under test. Time is
 * stepped by hand: loop.advanceBy fires the model's delayed calls, and the manual frame clock runs
 * animations. The cases cover the primary button's step machine, the header and footer per step,
 * focus and screen-reader names, permission re-reads, preset choice, the farewell's timing and
 * session checks, width limits, and the animated step change.
 */
#include "Orvane/Onboarding/tests/FlowFixture.h"

#include "Orvane/Configuration/OnboardingPreset.h"
#include "Orvane/Onboarding/OnboardingText.h"

#include <gmock/gmock.h>

#include <QAccessible>
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>

using namespace orvane;
using namespace orvane::onboarding;
using namespace std::chrono_literals;
using Step = OnboardingStep;

namespace {

class OnboardingFlowTest : public onboarding::testing::FlowFixture {};

struct MachineCase {
    Step step;
    bool granted;  // the step's own permission
    Step after;
    int prompts;              // Accessibility prompts asked for
    int settingsOpened;       // addresses opened
    std::string titleBefore;  // the footer's title on the step
};

// PrintToString uses this printer, so SCOPED_TRACE shows a case as, say, "accessibility missing".
std::ostream& operator<<(std::ostream& out, const MachineCase& c) {
    return out << nameOf(c.step) << (c.granted ? " granted" : " missing");
}

}  // namespace

TEST_F(OnboardingFlowTest, PrimaryButtonMovesOnOrAsksForTheMissingPermission) {
    const MachineCase cases[] = {
        {Step::welcome, false, Step::accessibility, 0, 0, "Continue"},
        {Step::accessibility, false, Step::accessibility, 1, 0, "Grant Accessibility"},
        {Step::accessibility, true, Step::inputMonitoring, 0, 0, "Continue"},
        {Step::inputMonitoring, false, Step::inputMonitoring, 0, 1, "Grant Input Monitoring"},
        {Step::inputMonitoring, true, Step::presets, 0, 0, "Continue"},
        {Step::presets, false, Step::ready, 0, 0, "Continue"},
    };
    for (const MachineCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        // makeFlow replaces any earlier flow, so each case starts on a new welcome page.
        makeFlow();
        advanceTo(c.step);
        // Only the step's own permission is granted. On the presets row both are missing, yet the
        // press still moves on.
        setPermissions(c.step == Step::accessibility && c.granted, c.step == Step::inputMonitoring && c.granted);
        // The counters are zeroed after walking there, so they count only the one press below.
        trust.prompts = 0;
        workspace.openedAddresses.clear();
        EXPECT_EQ(primaryTitle().toStdString(), c.titleBefore);

        pressPrimary();
        EXPECT_EQ(flow->step(), c.after);
        EXPECT_EQ(trust.prompts, c.prompts);
        EXPECT_EQ(int(workspace.openedAddresses.size()), c.settingsOpened);
        if (c.settingsOpened) {
            EXPECT_EQ(workspace.openedAddresses[0], PermissionManager::kInputMonitoringSettingsAddress);
        }
    }
}

TEST_F(OnboardingFlowTest, ChromeFollowsTheStep) {
    makeFlow();
    const int dotsX = flow->dots()->mapTo(flow.get(), QPoint()).x();
    for (Step step : kOnboardingSteps) {
        SCOPED_TRACE(nameOf(step));
        advanceTo(step);
        // The dots' x is first read on welcome. It is not compared on ready, where the header is
        // hidden.
        if (step != Step::ready) { EXPECT_EQ(flow->dots()->mapTo(flow.get(), QPoint()).x(), dotsX) << "the dots never move"; }
        bool chrome = step != Step::ready;
        EXPECT_EQ(flow->header()->isVisible(), chrome);
        EXPECT_EQ(flow->footer()->isVisible(), chrome);
        EXPECT_EQ(flow->backButton()->isVisible(), chrome && step != Step::welcome) << "no back button on welcome";
        EXPECT_EQ(flow->dots()->current(), int(step));
        ProgressDotsLook dots = flow->dots()->presentedLook();
        ASSERT_EQ(dots.dots.size(), 5u);
        // Five dots. The current one is 16 wide and the others 5.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(dots.dots[std::size_t(i)].width, i == int(step) ? 16 : 5) << i;
    }
    // Back walks down to welcome, and no further.
    flow.reset();
    makeFlow();
    advanceTo(Step::presets);
    const Step expected[] = {Step::inputMonitoring, Step::accessibility, Step::welcome};
    for (Step step : expected) {
        click(flow->backButton());
        EXPECT_EQ(flow->step(), step);
    }
    // goBack on welcome leaves the step unchanged.
    flow->goBack();
    EXPECT_EQ(flow->step(), Step::welcome);
}

// Continue and Back put the focus on the new page's heading, which a screen reader says with
// the step: "Step 2 of 5: ...". The page's other texts are labels.
TEST_F(OnboardingFlowTest, ContinueAndBackPutTheFocusOnTheNewStepsHeading) {
    makeFlow();
    setPermissions(true, true);
    auto focusedHeading = [&]() -> TextBlock* { return qobject_cast<TextBlock*>(QApplication::focusWidget()); };
    for (Step step : {Step::accessibility, Step::inputMonitoring, Step::presets}) {
        pressPrimary();
        ASSERT_EQ(flow->step(), step);
        TextBlock* heading = focusedHeading();
        ASSERT_TRUE(heading) << nameOf(step);
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(heading);
        EXPECT_EQ(reader->role(), QAccessible::Heading);
        // The name carries the one-based step: presets is index 3, so it reads "Step 4 of 5: " and
        // then the heading.
        EXPECT_EQ(reader->text(QAccessible::Name).toStdString(),
                  "Step " + std::to_string(int(step) + 1) + " of 5: " + heading->text().toStdString());
        for (auto* text : flow->page()->findChildren<TextBlock*>()) {
            if (text != heading) {
                EXPECT_EQ(QAccessible::queryAccessibleInterface(text)->role(), QAccessible::StaticText);
            }
        }
    }
    click(flow->backButton());
    ASSERT_TRUE(focusedHeading());
    // Back from presets lands on inputMonitoring. "Step 3 of 5:" is exactly 12 characters, hence
    // left(12).
    EXPECT_EQ(QAccessible::queryAccessibleInterface(focusedHeading())->text(QAccessible::Name).left(12),
              QStringLiteral("Step 3 of 5:"));
}

TEST_F(OnboardingFlowTest, GrantingAccessibilityRereadsAfterOneSecondAndWaitsForTheUser) {
    makeFlow();
    advanceTo(Step::accessibility);
    model->setRemapperEnabled(true);
    // Input Monitoring is already readable, so the Accessibility grant alone decides the title and
    // the engine.
    trust.keyboardReadable = true;
    pressPrimary();
    ASSERT_EQ(trust.prompts, 1);
    trust.postingTrusted = true;  // the user grants it in the system's dialog

    // The re-read is due at exactly one second: nothing has changed at 999 ms, and the change
    // shows at 1000 ms.
    loop.advanceBy(999ms);
    EXPECT_EQ(primaryTitle(), "Grant Accessibility");
    EXPECT_FALSE(model->remapEngine().isRunning());
    loop.advanceBy(1ms);
    EXPECT_EQ(primaryTitle(), "Continue");
    EXPECT_TRUE(model->remapEngine().isRunning()) << "the flow's own refresh syncs the engine";
    auto* permission = page<PermissionOnboardingStepView>();
    ASSERT_TRUE(permission);
    EXPECT_TRUE(permission->badge()->isGranted());
    EXPECT_FALSE(permission->buttonColumn()->isVisible()) << "a granted step offers no buttons";
    EXPECT_TRUE(permission->chip()->isVisible());

    // Ten more seconds pass without a press, and the step stays put.
    loop.advanceBy(10s);
    EXPECT_EQ(flow->step(), Step::accessibility) << "the flow never moves on by itself";
}

TEST_F(OnboardingFlowTest, PermissionPageButtonsReachTheirActions) {
    makeFlow();
    advanceTo(Step::inputMonitoring);
    auto* permission = page<PermissionOnboardingStepView>();
    ASSERT_TRUE(permission);
    EXPECT_EQ(permission->grantButton()->title(), "How to Grant Input Monitoring");

    click(permission->openSettingsButton());
    EXPECT_EQ(workspace.openedAddresses, std::vector<std::string>{PermissionManager::kInputMonitoringSettingsAddress});

    // The probe count only has to rise, which shows that Refresh read the keyboard permission
    // again.
    int probes = trust.keyboardProbes;
    trust.keyboardReadable = true;
    click(permission->refreshButton());
    EXPECT_GT(trust.keyboardProbes, probes);
    EXPECT_EQ(primaryTitle(), "Continue") << "Refresh re-reads at once";
    EXPECT_EQ(flow->step(), Step::inputMonitoring);

    // Revoked while shown: the buttons come back.
    setPermissions(false, false);
    EXPECT_TRUE(permission->buttonColumn()->isVisible());
    EXPECT_FALSE(permission->badge()->isGranted());
}

TEST_F(OnboardingFlowTest, ContinueOnPresetsAppliesTheChosenPreset) {
    struct Case {
        std::optional<OnboardingPreset> clicked;
        OnboardingPreset applied;
    };
    const Case cases[] = {
        {std::nullopt, OnboardingPreset::orvaneHJKLPlusSymbols},
        {OnboardingPreset::orvaneHJKL, OnboardingPreset::orvaneHJKL},
        {OnboardingPreset::symbolsOnly, OnboardingPreset::symbolsOnly},
    };
    auto shape = [](const std::vector<RemapBehaviorConfiguration>& behaviors) {
        std::ostringstream out;
        for (const auto& behavior : behaviors) {
            auto summary = OrvaneAppModel::behaviorDescriptor(behavior);
            out << summary.title << '=' << summary.isEnabled << ' ';
        }
        return out.str();
    };
    for (const Case& c : cases) {
        // With no click, the default orvaneHJKLPlusSymbols must be the one selected and applied.
        SCOPED_TRACE(c.clicked ? std::string(rawValue(*c.clicked)) : "default");
        makeFlow();
        advanceTo(Step::presets);
        auto* presets = page<PresetOnboardingStepView>();
        ASSERT_TRUE(presets);
        if (c.clicked) {
            for (PresetCard* card : presets->cards()) {
                if (card->preset() == *c.clicked) click(card);
            }
        }
        for (PresetCard* card : presets->cards()) {
            EXPECT_EQ(card->isSelected(), card->preset() == c.applied);
            // The badge marks kRecommendedPreset, which is the first card, whichever card is
            // selected.
            EXPECT_EQ(card->look().badge.has_value(), card == presets->cards().front()) << "the badge stays on the first card";
        }
        pressPrimary();
        EXPECT_EQ(flow->step(), Step::ready);
        // Behaviours are compared by title and enabled flag in order, not field by field.
        EXPECT_EQ(shape(model->remapConfiguration().behaviors), shape(presetBehaviors(c.applied)));
    }
}

TEST_F(OnboardingFlowTest, ANewSessionOrShowingAgainStartsOverWithTheFirstPreset) {
    for (bool newSession : {true, false}) {
        SCOPED_TRACE(newSession ? "new session" : "shown again");
        makeFlow();
        advanceTo(Step::presets);
        // The last card is symbolsOnly, which is checked below.
        click(page<PresetOnboardingStepView>()->cards().back());
        ASSERT_EQ(flow->selectedPreset(), OnboardingPreset::symbolsOnly);
        int reads = trust.postingReads;
        if (newSession) {
            // A new session ID alone must reset the flow, with no hide or show.
            model->setOnboardingSessionID(platform::Uuid::random());
        } else {
            flow->hide();
            flow->show();
            EXPECT_GT(trust.postingReads, reads) << "showing re-reads the permissions";
        }
        EXPECT_EQ(flow->step(), Step::welcome);
        // Both paths return to welcome and the first preset, and the presets page then shows the
        // first card selected.
        EXPECT_EQ(flow->selectedPreset(), OnboardingPreset::orvaneHJKLPlusSymbols);
        advanceTo(Step::presets);
        EXPECT_TRUE(page<PresetOnboardingStepView>()->cards().front()->isSelected());
    }
}

TEST_F(OnboardingFlowTest, GetStartedFinishesOnceAfterTheFarewell) {
    makeFlow();
    setPermissions(true, true);
    model->setRemapperEnabled(false);
    advanceTo(Step::ready);
    auto* ready = page<ReadyOnboardingStepView>();
    ASSERT_TRUE(ready);
    // Three direct calls and a click still start only one farewell.
    for (int i = 0; i < 3; ++i) ready->finish();
    click(ready->getStartedButton());
    EXPECT_TRUE(ready->isFinishing());

    // The fade is 550 ms and the pause 280 ms, so at 829 ms nothing is done and at 830 ms
    // completion is saved and the flow is dismissed once.
    loop.advanceBy(829ms);
    EXPECT_FALSE(model->onboardingCompletedValue().get());
    EXPECT_EQ(dismissals, 0);
    loop.advanceBy(1ms);
    EXPECT_TRUE(model->onboardingCompletedValue().get());
    EXPECT_TRUE(defaults.boolean(OrvaneAppModel::kOnboardingCompletedKey));
    EXPECT_EQ(dismissals, 1);
    loop.advanceBy(5s);
    EXPECT_EQ(dismissals, 1) << "once, however often it was pressed";
}

TEST_F(OnboardingFlowTest, FarewellSyncsTheEngineEvenAfterTheWindowClosed) {
    makeFlow();
    setPermissions(true, true);
    advanceTo(Step::ready);
    model->remapEngine().stop();
    page<ReadyOnboardingStepView>()->finish();
    // The flow is destroyed before the scheduled call runs. At 830 ms the completion, the engine
    // start and the single dismissal are still expected.
    flow.reset();  // the user closes the window during the fade

    loop.advanceBy(830ms);
    EXPECT_TRUE(model->onboardingCompletedValue().get());
    EXPECT_TRUE(model->remapEngine().isRunning());
    EXPECT_EQ(dismissals, 1);
}

TEST_F(OnboardingFlowTest, FarewellFromAnEarlierSessionDoesNothing) {
    makeFlow();
    advanceTo(Step::ready);
    page<ReadyOnboardingStepView>()->finish();
    // The session changes after the farewell was scheduled. Two seconds, well past 830 ms, bring
    // no completion and no dismissal.
    model->setOnboardingSessionID(platform::Uuid::random());  // reopened meanwhile
    EXPECT_EQ(flow->step(), Step::welcome);

    loop.advanceBy(2s);
    EXPECT_FALSE(model->onboardingCompletedValue().get());
    EXPECT_EQ(dismissals, 0) << "the newer window stays open";
}

TEST_F(OnboardingFlowTest, PagesKeepTheirWidthLimitsInAWideWindow) {
    makeFlow();
    flow->resize(1600, 1000);
    for (Step step : kOnboardingSteps) {
        SCOPED_TRACE(nameOf(step));
        advanceTo(step);
        settle();
        std::vector<int> limits;
        for (MaxWidthFrame* frame : flow->page()->findChildren<MaxWidthFrame*>()) {
            // Every frame's content is as wide as the frame, up to its cap. In the 1600-wide
            // window that is the cap itself.
            EXPECT_EQ(frame->content()->width(), std::min(frame->width(), frame->maxWidth()));
            limits.push_back(frame->maxWidth());
        }
        std::sort(limits.begin(), limits.end());
        const std::map<Step, std::vector<int>> expected{
            {Step::welcome, {460, 620}}, {Step::accessibility, {360, 480}}, {Step::inputMonitoring, {360, 480}},
            {Step::presets, {500, 620}}, {Step::ready, {}}};
        EXPECT_EQ(limits, expected.at(step));
    }
    auto* ready = page<ReadyOnboardingStepView>();
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->content()->width(), 480);
}

TEST_F(OnboardingFlowTest, StepChangesMoveWithTheSpring) {
    makeFlow();
    advanceTo(Step::presets);
    clock.setAnimationsEnabled(true);
    pressPrimary();
    ASSERT_EQ(flow->step(), Step::ready);

    // At 0.08 s the header is still shown but ignores the mouse, the page is hidden, and the back
    // button's opacity is not yet 0.
    clock.advance(0.08);
    EXPECT_TRUE(flow->header()->isVisible()) << "the header fades where it stands";
    EXPECT_TRUE(flow->header()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(flow->page()->isVisible()) << "the page arrives as a picture";
    EXPECT_NE(flow->backButton()->presentedOpacity(), 0);

    clock.runUntilIdle();
    settle();
    EXPECT_FALSE(flow->header()->isVisible());
    EXPECT_FALSE(flow->footer()->isVisible());
    EXPECT_TRUE(flow->page()->isVisible());
    // Once idle, the chrome is hidden, the page is shown, and no animation is left on the clock.
    EXPECT_FALSE(clock.hasSubscribers());
}
