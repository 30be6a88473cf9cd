#include "ComponentKit/RenderToPng.h"
#include "Orvane/Onboarding/tests/FlowFixture.h"

#include <QImage>

using namespace orvane::onboarding;

namespace {

class OnboardingReview : public orvane::onboarding::testing::FlowFixture {};

}  // namespace

// Saves every step at the window's default size, and the permission steps once granted, for
// review against the design.
TEST_F(OnboardingReview, SavesEveryStepForReview) {
    struct Shot {
        const char* name;
        OnboardingStep step;
        bool granted;
    };
    const Shot shots[] = {
        {"welcome", OnboardingStep::welcome, false},
        {"accessibility", OnboardingStep::accessibility, false},
        {"accessibility-granted", OnboardingStep::accessibility, true},
        {"input-monitoring", OnboardingStep::inputMonitoring, false},
        {"presets", OnboardingStep::presets, false},
        {"ready", OnboardingStep::ready, false},
    };
    // The default size, then the smallest the window allows.
    for (QSize size : {QSize(800, 760), QSize(740, 660)}) {
    bool smallest = size.width() == 740;
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        makeFlow();
        flow->resize(size);
        advanceTo(shot.step);
        setPermissions(shot.granted, shot.granted);
        settle();
        QString path = componentkit::reviewImagePath(QStringLiteral("onboarding-%1%2").arg(QLatin1String(shot.name), smallest ? "-smallest" : ""));
        ASSERT_TRUE(componentkit::renderToPng(*flow, path, 1.0));
        QImage image(path);
        EXPECT_EQ(image.size(), size);
    }
    }
}

// The way to the last page, a third of the way through: the preset page leaving to the left,
// the ready page coming in from the right, header and footer fading.
TEST_F(OnboardingReview, SavesAStepChangeInMotion) {
    makeFlow();
    advanceTo(OnboardingStep::presets);
    clock.setAnimationsEnabled(true);
    pressPrimary();
    clock.advance(0.06);
    QString path = componentkit::reviewImagePath(QStringLiteral("onboarding-to-ready-in-motion"));
    ASSERT_TRUE(componentkit::renderToPng(*flow, path, 1.0));
    clock.runUntilIdle();
}
