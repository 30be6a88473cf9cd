#pragma once

#include "Platform/Subscription.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

// What the settings say of the frontmost application's source.
class DesktopFrontmostStatus {
public:
    virtual ~DesktopFrontmostStatus() = default;
    // One line for the rules, empty when all is well: the desktop tells no program the focused
    // window, or it asks the user for a step.
    virtual std::string notice() const = 0;
    // The step's button, empty when there is none; taking it is false when the desktop refused.
    virtual std::string actionTitle() const = 0;
    virtual bool takeAction() = 0;
    virtual Subscription observe(std::function<void()> observer) = 0;
};

class SimulatedDesktopFrontmostStatus final : public DesktopFrontmostStatus {
public:
    std::string notice() const override { return noticeText; }
    std::string actionTitle() const override { return action; }
    bool takeAction() override {
        ++actionsTaken;
        return actionSucceeds;
    }
    Subscription observe(std::function<void()> observer) override {
        observers.push_back(std::move(observer));
        return {};
    }
    void changed() {
        for (auto& observer : observers) observer();
    }

    std::string noticeText;
    std::string action;
    bool actionSucceeds = true;
    int actionsTaken = 0;
    std::vector<std::function<void()>> observers;
};

// GNOME's one step, as the settings say it.
inline constexpr const char* kGnomeExtensionNotice =
    "On GNOME, app exclusions and app-limited rule groups need Orvane's Shell extension to know which "
    "application has the focus.";
inline constexpr const char* kGnomeExtensionAction = "Turn On the Extension";
inline constexpr const char* kGnomeExtensionNotLoadedNotice =
    "On GNOME, app exclusions and app-limited rule groups need Orvane's Shell extension, which GNOME Shell "
    "reads at login: log out and back in once, then turn it on here.";
inline constexpr const char* kGnomeExtensionOutOfDateNotice =
    "On GNOME, app exclusions and app-limited rule groups need Orvane's Shell extension, which this version of "
    "GNOME Shell does not accept: update Orvane.";
inline constexpr const char* kGnomeExtensionErrorNotice =
    "On GNOME, app exclusions and app-limited rule groups need Orvane's Shell extension, which GNOME Shell could "
    "not load: log out and back in once; if that does not help, reinstall Orvane.";

}  // namespace platform
