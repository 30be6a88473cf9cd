#include "Orvane/App/Scenes.h"

#include "ComponentKit/AppTheme.h"
#include "ComponentKit/AppearanceBridge.h"
#include "ComponentKit/Environment.h"
#include "Orvane/App/BuildTree.h"
#include "Orvane/App/InputAccessHelp.h"
#include "Orvane/MenuBar/MenuBarPanel.h"
#include "Orvane/Onboarding/OnboardingFlow.h"
#include "Orvane/Settings/SettingsWindow.h"

namespace orvane::scenes {

// Appends the standard app theme to the root's environment, then connects the root to the system
// appearance.
void prepareSceneRoot(QWidget& root, platform::SystemAppearance& appearance) {
    componentkit::EnvScope::on(&root).append(componentkit::writes::appTheme(componentkit::AppTheme::standard()));
    componentkit::installSystemAppearance(&root, appearance);
}

// Each opening sets a fresh random session ID before the window opens.
void openOnboarding(OrvaneAppModel& model, WindowRouter& router) {
    model.setOnboardingSessionID(platform::Uuid::random());
    router.open(kOnboardingId);
}

void registerWindows(WindowRouter& router, OrvaneAppModel& model, platform::SystemAppearance& appearance,
                     const settings::SettingsHost& settingsHost) {
    SceneDescription onboarding;
    onboarding.title = kOnboardingTitle;
    onboarding.defaultSize = kOnboardingDefaultSize;
    onboarding.minimumSize = kOnboardingMinimumSize;
    onboarding.centred = true;
    // As the other windows: Escape and Ctrl+W close it, asking nothing, as its close button does.
    onboarding.closesFromKeyboard = true;
    onboarding.prepareWindow = [&appearance](QWidget& window) { prepareSceneRoot(window, appearance); };
    onboarding.makeContent = [&model, &router, &appearance] {
        // The flow's finish callback dismisses its own scene.
        auto root = std::make_unique<onboarding::OnboardingFlowView>(model, [&router] { router.dismiss(kOnboardingId); });
        prepareSceneRoot(*root, appearance);
        return std::unique_ptr<QWidget>(std::move(root));
    };
    router.registerScene(kOnboardingId, std::move(onboarding));

    SceneDescription settings;
    settings.title = kSettingsTitle;
    settings.defaultSize = kSettingsDefaultSize;
    settings.minimumSize = kSettingsMinimumSize;
    settings.centred = true;
    settings.remembersFrame = true;
    settings.frameless = true;
    settings.closesFromKeyboard = true;
    settings.prepareWindow = [&appearance](QWidget& window) { prepareSceneRoot(window, appearance); };
    // The settings host is captured by value; the model, router and appearance are captured by
    // reference.
    settings.makeContent = [&model, &router, &appearance, settingsHost] {
        auto root = std::make_unique<settings::SettingsWindow>(settings::SettingsServices{
            model, settingsHost, [&router](const std::string& id) { router.open(id); }});
        prepareSceneRoot(*root, appearance);
        return std::unique_ptr<QWidget>(std::move(root));
    };
    router.registerScene(kSettingsId, std::move(settings));

    SceneDescription help;
    help.title = kInputAccessHelpTitle;
    // No fixed size: the page is as large as its text and commands need.
    help.centred = true;
    help.closesFromKeyboard = true;
    help.prepareWindow = [&appearance](QWidget& window) { prepareSceneRoot(window, appearance); };
    // The permission state is read each time the page is built, so a reopened page shows the
    // current status.
    help.makeContent = [&appearance, &model, &clipboard = settingsHost.clipboard] {
        auto& permissions = model.permissionManager();
        const bool fromBuildTree = !buildTreeProgram().empty();
        auto root = makeInputAccessHelp(clipboard,
                                        inputAccessMissingText(permissions.hasAccessibility().get(),
                                                               permissions.hasInputMonitoring().get(), fromBuildTree),
                                        fromBuildTree);
        prepareSceneRoot(*root, appearance);
        return root;
    };
    router.registerScene(kInputAccessHelpId, std::move(help));
    // This desktop has no settings panes for the two permissions and no prompt for posting
    // input: the help page stands in for all three.
    auto openHelp = [&router] {
        // Activation brings an already open help window forward as well.
        if (QWidget* window = router.open(kInputAccessHelpId)) window->activateWindow();
    };
    model.permissionManager().setSettingsStandIn(openHelp);
    model.permissionManager().setPromptStandIn(openHelp);
}

namespace {

// Opening a window from the tray also brings the application forward.
void openInFront(WindowRouter& router, const std::string& id) {
    // When open returns null, the activation is skipped.
    if (QWidget* window = router.open(id)) window->activateWindow();
}

}  // namespace

std::unique_ptr<QWidget> makeMenuBarPanel(OrvaneAppModel& model, WindowRouter& router,
                                         platform::SystemAppearance& appearance, std::function<void()> quit) {
    menubar::MenuBarPanel::Actions actions{
        .openSettings = [&router] { openInFront(router, kSettingsId); },
        .openOnboarding =
            [&model, &router] {
                openOnboarding(model, router);
                // openOnboarding returns no window, so the window is looked up afterwards to bring
                // it forward.
                if (QWidget* window = router.window(kOnboardingId)) window->activateWindow();
            },
        .quit = std::move(quit),
    };
    auto panel = std::make_unique<menubar::MenuBarPanel>(model, std::move(actions));
    prepareSceneRoot(*panel, appearance);
    return panel;
}

}  // namespace orvane::scenes
