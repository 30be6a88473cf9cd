#include "Orvane/App/Scenes.h"

#include "ComponentKit/AppTheme.h"
#include "ComponentKit/AppearanceBridge.h"
#include "ComponentKit/Environment.h"
#include "Orvane/App/Placeholders.h"
#include "Orvane/Onboarding/OnboardingFlow.h"

namespace orvane::scenes {

void prepareSceneRoot(QWidget& root, platform::SystemAppearance& appearance) {
    componentkit::EnvScope::on(&root).append(componentkit::writes::appTheme(componentkit::AppTheme::standard()));
    componentkit::installSystemAppearance(&root, appearance);
}

void openOnboarding(OrvaneAppModel& model, WindowRouter& router) {
    model.setOnboardingSessionID(platform::Uuid::random());
    router.open(kOnboardingId);
}

void registerWindows(WindowRouter& router, OrvaneAppModel& model, platform::SystemAppearance& appearance) {
    SceneDescription onboarding;
    onboarding.title = kOnboardingTitle;
    onboarding.defaultSize = kOnboardingDefaultSize;
    onboarding.minimumSize = kOnboardingMinimumSize;
    onboarding.centred = true;
    onboarding.makeContent = [&model, &router, &appearance] {
        auto root = std::make_unique<onboarding::OnboardingFlowView>(model, [&router] { router.dismiss(kOnboardingId); });
        prepareSceneRoot(*root, appearance);
        return std::unique_ptr<QWidget>(std::move(root));
    };
    router.registerScene(kOnboardingId, std::move(onboarding));

    SceneDescription settings;
    settings.title = kSettingsTitle;
    settings.defaultSize = kSettingsDefaultSize;
    settings.minimumSize = kSettingsMinimumSize;
    settings.makeContent = [&model, &router, &appearance] {
        auto root = std::make_unique<SettingsPlaceholder>(model, [&model, &router] { openOnboarding(model, router); });
        prepareSceneRoot(*root, appearance);
        return std::unique_ptr<QWidget>(std::move(root));
    };
    router.registerScene(kSettingsId, std::move(settings));
}

std::unique_ptr<QWidget> makeMenuBarPanel(OrvaneAppModel& model, WindowRouter& router,
                                         platform::SystemAppearance& appearance, std::function<void()> quit) {
    auto panel = std::make_unique<MenuBarPanelPlaceholder>(model, router, std::move(quit));
    prepareSceneRoot(*panel, appearance);
    return panel;
}

}  // namespace orvane::scenes
