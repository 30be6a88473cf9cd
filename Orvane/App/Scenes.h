#pragma once

// The application's three scenes: the tray panel and the two windows, each root given the
// one model, the standard theme and the system's appearance.

#include "Orvane/App/WindowRouter.h"
#include "Orvane/Application/OrvaneAppModel.h"
#include "Orvane/Settings/SettingsServices.h"
#include "Platform/SystemAppearance.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace orvane::scenes {

inline constexpr const char* kOnboardingId = "onboarding";
inline constexpr const char* kSettingsId = "settings";
inline constexpr const char* kOnboardingTitle = "Welcome to Orvane";
inline constexpr const char* kSettingsTitle = "Orvane Settings";

inline constexpr QSize kOnboardingDefaultSize{800, 760};
inline constexpr QSize kOnboardingMinimumSize{740, 660};
inline constexpr QSize kSettingsDefaultSize{820, 600};
inline constexpr QSize kSettingsMinimumSize{760, 520};

// Registers "onboarding" and "settings" with the router. What `settingsHost` refers to must
// outlive the router.
void registerWindows(WindowRouter& router, OrvaneAppModel& model, platform::SystemAppearance& appearance,
                     const settings::SettingsHost& settingsHost);

// The panel shown from the tray icon (or, without a tray, as a small window of its own).
std::unique_ptr<QWidget> makeMenuBarPanel(OrvaneAppModel& model, WindowRouter& router,
                                         platform::SystemAppearance& appearance, std::function<void()> quit);

// Opens the onboarding window at its first step: a fresh session, then the window.
void openOnboarding(OrvaneAppModel& model, WindowRouter& router);

// Gives a scene's root view the standard theme and keeps the system's colour scheme, accent
// and reduce-motion setting written on it. The appearance must outlive the root.
void prepareSceneRoot(QWidget& root, platform::SystemAppearance& appearance);

}  // namespace orvane::scenes
