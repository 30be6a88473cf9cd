#pragma once

// The tray panel: the everyday control surface. It shows in one word whether the remapper
// works and why not, switches the remapper and each behaviour, offers help for missing input
// access, announces an update and opens the other windows. It keeps no state of its own:
// everything is read from the model, every change goes through the model's operations, and
// the model's change notices redraw it, at most once per loop turn.

#include "Orvane/Application/OrvaneAppModel.h"
#include "Orvane/MenuBar/MenuBarRows.h"

#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orvane::menubar {

// Shared with the settings window's behaviour cards: both show the configuration's own flag.
bool behaviorEnabled(const OrvaneAppModel& model, const RemapBehaviorDescriptor& descriptor);
void setBehaviorEnabled(OrvaneAppModel& model, const RemapBehaviorDescriptor& descriptor, bool isEnabled);
// Shared with the About tab's "Check Now".
void checkForUpdates(OrvaneAppModel& model);

class MenuBarPanel final : public QWidget {
public:
    // What the panel cannot do by itself; each opener also brings the application forward.
    struct Actions {
        std::function<void()> openSettings;
        std::function<void()> openOnboarding;
        std::function<void()> quit;
    };

    MenuBarPanel(OrvaneAppModel& model, Actions actions, QWidget* parent = nullptr);

    // Re-reads the permissions and the launch-at-login status, then syncs the engine.
    void refreshState();

    StatusLook status() const { return status_; }
    QLabel* conflictBanner() const { return banner_; }
    // What a Wayland session keeps from the toggle shortcut; hidden elsewhere.
    QLabel* desktopNotice() const { return desktopNotice_; }
    // The line that says the settings cannot be saved, and why; hidden while they can.
    QLabel* saveFailureLine() const { return saveFailure_; }
    MenuBarToggleRow* masterSwitch() const { return master_; }
    // In the order shown.
    std::vector<MenuBarToggleRow*> behaviorRows() const;
    // The action rows that are shown, top to bottom (the update card included).
    std::vector<QWidget*> actionRows() const;
    MenuBarButtonRow* updateRow() const { return updateRow_; }
    MenuBarUpdateActionCard* updateCard() const { return updateCard_; }
    // How often the panel has been redrawn: change notices of one loop turn share one redraw.
    int redrawCount() const { return redraws_; }

    static constexpr const char* kSettingsShortcut = "Ctrl+,";
    static constexpr const char* kQuitShortcut = "Ctrl+Q";

protected:
    void showEvent(QShowEvent* event) override;
    // The panel's own background, as a menu of the current scheme.
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRedraw();
    void redraw();
    void redrawBehaviors(const std::vector<RemapBehaviorDescriptor>& descriptors);
    void redrawActions();
    void fitToContent();

    OrvaneAppModel& model_;
    Actions actions_;
    componentkit::EnvReader env_{this};
    std::vector<Subscription> subscriptions_;
    bool redrawPending_ = false;
    int redraws_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    StatusLook status_;
    QLabel* statusTitle_ = nullptr;
    QLabel* statusCapsule_ = nullptr;
    QLabel* statusDetail_ = nullptr;
    QLabel* banner_ = nullptr;
    QLabel* desktopNotice_ = nullptr;
    QLabel* saveFailure_ = nullptr;
    MenuBarToggleRow* master_ = nullptr;
    QScrollArea* behaviorScroll_ = nullptr;
    QVBoxLayout* behaviorLayout_ = nullptr;
    // Kept by behaviour id, so a redraw keeps each row's hover state.
    std::map<platform::Uuid, MenuBarToggleRow*> behaviorRows_;
    std::vector<platform::Uuid> behaviorOrder_;
    MenuBarUpdateActionCard* updateCard_ = nullptr;
    MenuBarButtonRow* updateRow_ = nullptr;
    MenuBarButtonRow* accessibilityRow_ = nullptr;
    MenuBarButtonRow* inputMonitoringRow_ = nullptr;
    QVBoxLayout* actionLayout_ = nullptr;
};

}  // namespace orvane::menubar
