/*
 * Starts onboarding over with a new random session ID for the model, then opens its scene when an
 * opener is set.
 */
#include "Orvane/Settings/SettingsServices.h"

namespace orvane::settings {

void openOnboarding(const SettingsServices& services) {
    services.model.setOnboardingSessionID(platform::Uuid::random());
    if (services.openWindow) services.openWindow(kOnboardingSceneID);
}

}  // namespace orvane::settings
