#pragma once

// An onboarding flow over the simulated model, with the standard theme and a hand-stepped
// frame clock, as the onboarding scene builds it.

#include "ComponentKit/AppTheme.h"
#include "ComponentKit/AppearanceBridge.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/FrameClock.h"
#include "Orvane/Application/tests/ModelFixture.h"
#include "Orvane/Onboarding/OnboardingButtons.h"
#include "Orvane/Onboarding/OnboardingChrome.h"
#include "Orvane/Onboarding/OnboardingFlow.h"
#include "Orvane/Onboarding/PermissionStep.h"
#include "Orvane/Onboarding/PresetStep.h"
#include "Orvane/Onboarding/ReadyStep.h"
#include "Platform/SystemAppearance.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace orvane::onboarding::testing {

class FlowFixture : public orvane::testing::ModelFixture {
protected:
    void SetUp() override { launchAndSettle(); }
    void TearDown() override {
        flow.reset();
        QApplication::processEvents();
    }

    OnboardingFlowView& makeFlow() {
        flow = std::make_unique<OnboardingFlowView>(*model, [this] { ++dismissals; });
        componentkit::EnvScope::on(flow.get()).write(componentkit::env::frameClock,
                                                     static_cast<componentkit::FrameClock*>(&clock));
        componentkit::EnvScope::on(flow.get()).append(componentkit::writes::appTheme(componentkit::AppTheme::standard()));
        componentkit::installSystemAppearance(flow.get(), appearance);
        clock.setAnimationsEnabled(false);
        flow->resize(800, 760);
        flow->show();
        settle();
        return *flow;
    }

    // Sets both flags as the system reports them and lets the model read them.
    void setPermissions(bool accessibility, bool inputMonitoring) {
        trust.postingTrusted = accessibility;
        trust.keyboardReadable = inputMonitoring;
        model->permissionManager().refresh();
    }

    // Walks the flow forward to `step` with both permissions granted, then restores them.
    void advanceTo(OnboardingStep step) {
        bool accessibility = trust.postingTrusted, inputMonitoring = trust.keyboardReadable;
        setPermissions(true, true);
        while (flow->step() != step) pressPrimary();
        setPermissions(accessibility, inputMonitoring);
    }

    // Lets pages made by a step change take their place.
    static void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    void pressPrimary() {
        QTest::mouseClick(flow->primaryButton(), Qt::LeftButton);
        settle();
    }
    void click(QWidget* widget) {
        settle();
        QTest::mouseClick(widget, Qt::LeftButton);
        settle();
    }
    QString primaryTitle() const { return flow->primaryButton()->title(); }
    template <typename Page>
    Page* page() const {
        return qobject_cast<Page*>(flow->page());
    }

    platform::SimulatedSystemAppearance appearance;
    componentkit::ManualFrameClock clock;
    int dismissals = 0;
    std::unique_ptr<OnboardingFlowView> flow;
};

}  // namespace orvane::onboarding::testing
