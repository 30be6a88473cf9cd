/*
 * Builds the General tab: the master switch with a conflict badge, the toggle shortcut recorder
 * with its error row, the permission badges, launch at login with its error row, and a button that
 * reopens onboarding. Widgets are made once in the constructor. Each observed model change only
 * schedules a redraw on the main loop, and pending requests collapse into one pass. redraw reads
 * the model afresh, refreshes the switches, places, replaces or removes badges, and shows or hides
 * the error rows.
 */
#include "Orvane/Settings/GeneralTab.h"

#include "Orvane/Settings/TabSupport.h"
#include "SettingsKitUI/SettingsDivider.h"
#include "SettingsKitUI/SettingsGroup.h"
#include "SettingsKitUI/SettingsRow.h"

#include <QHBoxLayout>

#include <tuple>

namespace orvane::settings {

using componentkit::Binding;
using componentkit::Color;
using hotkeykit::Hotkey;
using settingskitui::SettingsDivider;
using settingskitui::SettingsGroup;
using settingskitui::SettingsRow;
using settingskitui::SettingsStatusBadge;
using settingskitui::VerticalSettingsRow;

// When granted, the badge shows the granted text in green; otherwise it shows the not-granted text
// in orange.
PermissionBadge permissionBadge(bool granted) {
    return granted ? PermissionBadge{kGrantedText, Color::systemGreen()} : PermissionBadge{kNotGrantedText, Color::systemOrange()};
}

namespace {

// Returns an empty control stack that redraw fills with a badge. The fixed horizontal policy keeps
// the stack from stretching across its row.
QWidget* badgeHolder() {
    auto* holder = controlStack({});
    holder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return holder;
}

}  // namespace

GeneralTab::GeneralTab(const SettingsServices& services, QWidget* parent)
    : QWidget(parent), services_(services), model_(services.model) {
    setObjectName("generalTab");
    QVBoxLayout* column = tabColumn(this);

    // Orvane Key: the master switch, then the toggle shortcut.
    master_ = settingsSwitch(remapperEnabledBinding());
    conflictHolder_ = badgeHolder();
    auto* masterStack = controlStack({master_, conflictHolder_});
    auto* shortcutStackWidget = controlStack({});
    // The layout is kept so makeRecorder can insert into it. The cast treats controlStack's layout
    // as a horizontal box.
    shortcutStack_ = static_cast<QHBoxLayout*>(shortcutStackWidget->layout());
    clear_ = settingsButton("Clear", [this] { clearToggleHotkey(); });
    // This must come after shortcutStack_ is set. The recorder is inserted at index 0, and Clear
    // is appended afterwards, so the recorder sits to the left of Clear.
    makeRecorder();
    shortcutStack_->addWidget(clear_, 0, Qt::AlignVCenter);
    shortcutError_ = messageText();
    shortcutErrorDivider_ = new SettingsDivider;
    shortcutErrorRow_ = new VerticalSettingsRow("Shortcut Not Saved", QStringLiteral("The recorded shortcut was refused"),
                                                shortcutError_);
    // The error divider and row are shown or hidden by redraw, which runs at the end of this
    // constructor.
    addTabGroup(column, new SettingsGroup("Orvane Key", std::nullopt,
                                          {new SettingsRow("Enable Orvane Key", QStringLiteral("Turns the global remap engine on or off"),
                                                           Qt::Horizontal, masterStack),
                                           new SettingsDivider,
                                           new SettingsRow("Toggle Shortcut", QStringLiteral("Turn Orvane on or off from anywhere"),
                                                           Qt::Horizontal, shortcutStackWidget),
                                           shortcutErrorDivider_, shortcutErrorRow_}));

    // Permissions: each row shows whether its permission is held.
    accessibilityHolder_ = badgeHolder();
    inputMonitoringHolder_ = badgeHolder();
    addTabGroup(column, new SettingsGroup("Permissions", std::nullopt,
                                          {new SettingsRow("Accessibility", QStringLiteral("Required for global key interception"),
                                                           Qt::Horizontal, accessibilityHolder_),
                                           new SettingsDivider,
                                           new SettingsRow("Input Monitoring",
                                                           QStringLiteral("Required for physical trigger hold/tap detection"),
                                                           Qt::Horizontal, inputMonitoringHolder_)}));

    // Startup: launch at login, and its most recent error while there is one.
    launchAtLogin_ = settingsSwitch(launchAtLoginBinding());
    launchError_ = messageText();
    launchErrorDivider_ = new SettingsDivider;
    launchErrorRow_ = new VerticalSettingsRow("Launch at Login Error", QStringLiteral("Most recent registration error"),
                                              launchError_);
    addTabGroup(column, new SettingsGroup("Startup", std::nullopt,
                                          {new SettingsRow("Launch at Login",
                                                           QStringLiteral("Automatically start Orvane when you sign in"),
                                                           Qt::Horizontal, launchAtLogin_),
                                           launchErrorDivider_, launchErrorRow_}));

    onboarding_ = settingsButton("Open Onboarding", [this] { openOnboarding(); });
    // The window's header has a button of the same title: a reader tells the two apart.
    onboarding_->setAccessibleName(QStringLiteral("Open Onboarding, run setup again"));
    addTabGroup(column, new SettingsGroup("Onboarding", std::nullopt,
                                          {new SettingsRow("Open Onboarding", QStringLiteral("Run setup again"),
                                                           Qt::Horizontal, onboarding_)}));

    // Each observer only schedules a redraw and ignores the value passed to it, because redraw
    // reads everything from the model.
    auto redrawSoon = [this](const auto&) { scheduleRedraw(); };
    subscriptions_.push_back(model_.observedConfiguration().observe(redrawSoon));
    subscriptions_.push_back(model_.permissionManager().hasAccessibility().observe(redrawSoon));
    subscriptions_.push_back(model_.permissionManager().hasInputMonitoring().observe(redrawSoon));
    subscriptions_.push_back(model_.launchAtLoginStatus().observe(redrawSoon));
    subscriptions_.push_back(model_.launchAtLoginError().observe(redrawSoon));
    subscriptions_.push_back(model_.toggleOrvaneHotkeyValue().observe(redrawSoon));
    subscriptions_.push_back(model_.toggleHotkeyRegistrationError().observe(redrawSoon));
    // Fills every widget once so the tab is correct before any notification arrives.
    redraw();
}

void GeneralTab::makeRecorder() {
    // Edits go through toggleHotkeyBinding, so a refused shortcut is recorded in refusedShortcut_
    // and shown in the tab.
    recorder_ = new hotkeykit::HotkeyRecorder(toggleHotkeyBinding(), "Click to set", true,
                                              hotkeykit::HotkeyDisplayMode::physicalKeys, model_.loop());
    recorder_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // It sits in a stack beside the row's other parts, so the row's title does not reach it.
    recorder_->setAccessibleName(QStringLiteral("Toggle Shortcut"));
    componentkit::EnvScope::on(recorder_).write(componentkit::env::tintColor, Color::white());
    shortcutStack_->insertWidget(0, recorder_, 0, Qt::AlignVCenter);
}

Binding<bool> GeneralTab::remapperEnabledBinding() {
    return Binding<bool>([this] { return model_.remapConfiguration().remapperEnabled; },
                         [this](const bool& on) { model_.setRemapperEnabled(on); });
}

Binding<std::optional<Hotkey>> GeneralTab::toggleHotkeyBinding() {
    return Binding<std::optional<Hotkey>>([this] { return model_.storedToggleHotkey(); },
                                          [this](const std::optional<Hotkey>& hotkey) {
                                              // setToggleHotkey returns an error when it refuses
                                              // the shortcut. refusedShortcut_ keeps that error's
                                              // description for the error row, and a successful
                                              // set clears it back to none.
                                              auto error = model_.setToggleHotkey(hotkey);
                                              refusedShortcut_ = error ? std::optional(error->localizedDescription)
                                                                       : std::nullopt;
                                              // The recorder shows the stored shortcut again by
                                              // itself; a reader on it hears why.
                                              if (recorder_) recorder_->setProblem(refusedShortcut_.value_or(""));
                                              // This is scheduled like the observers' redraws, so
                                              // it merges with any redraw already pending.
                                              scheduleRedraw();
                                          });
}

Binding<bool> GeneralTab::launchAtLoginBinding() {
    // The switch reads the status the model reports, not the last value asked for.
    return Binding<bool>([this] { return model_.launchAtLoginStatus().get() == LaunchAtLoginStatus::enabled; },
                         [this](const bool& on) { setLaunchAtLogin(on); });
}

void GeneralTab::clearToggleHotkey() {
    // Clear hides itself: the focus goes back to the field it cleared, not down the page.
    if (clear_->hasFocus() && recorder_) recorder_->setFocus(Qt::OtherFocusReason);
    // Clearing goes through the recorder's own binding, so it also clears any earlier refusal and
    // schedules a redraw.
    toggleHotkeyBinding().set(std::nullopt);
}

void GeneralTab::setLaunchAtLogin(bool enabled) {
    // The switch then shows what the service reports, not what was asked for.
    model_.setLaunchAtLoginEnabled(enabled);
    launchAtLogin_->refresh();
}

void GeneralTab::openOnboarding() { settings::openOnboarding(services_); }

void GeneralTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The conflict badge follows the running applications only when the tab is read again.
    redraw();
}

void GeneralTab::scheduleRedraw() {
    // redrawPending_ collapses bursts: a second call before the loop runs redraw posts nothing
    // more.
    if (redrawPending_) return;
    redrawPending_ = true;
    // The posted task holds only a weak pointer, so if it runs after the tab has been destroyed it
    // returns without touching this.
    std::weak_ptr<bool> alive = alive_;
    model_.loop().post([this, alive] {
        if (alive.expired()) return;
        redraw();
    });
}

// Returns the badge the caller should keep. That is the current badge when its text already
// matches; otherwise it is a new badge added to holder, after the old one is deleted.
SettingsStatusBadge* GeneralTab::placeBadge(QWidget* holder, SettingsStatusBadge* current, const std::string& text,
                                            const Color& tint) {
    // The tint goes with the text wherever a badge is placed here.
    if (current && current->badge()->look().label.text == text) {
        return current;
    }
    auto* badge = new SettingsStatusBadge(text, tint);
    // Deleting the old badge also takes it out of holder's layout, so the holder is not left with
    // two badges.
    if (current) delete current;
    holder->layout()->addWidget(badge);
    return badge;
}

void GeneralTab::redraw() {
    // Cleared first, so a change made during this pass schedules another redraw instead of being
    // lost.
    redrawPending_ = false;
    master_->refresh();
    if (auto conflict = model_.conflictingRemapperName()) {
        // Example: a conflicting remapper name "X" gives the badge text "X Detected".
        conflictBadge_ = placeBadge(conflictHolder_, conflictBadge_, *conflict + " Detected", Color::systemOrange());
    } else {
        // With no conflict, the badge is deleted and its holder hidden, so the row shows the
        // switch alone.
        delete conflictBadge_;
        conflictBadge_ = nullptr;
    }
    conflictHolder_->setVisible(conflictBadge_ != nullptr);

    if (recorder_) recorder_->refresh();
    // Clear is shown only while a shortcut is stored.
    clear_->setVisible(model_.storedToggleHotkey().has_value());
    // A refused shortcut was not stored; one that was stored but cannot be registered shows
    // why in the same place.
    const auto shortcutError = refusedShortcut_ ? refusedShortcut_ : model_.toggleHotkeyRegistrationError().get();
    shortcutErrorDivider_->setVisible(shortcutError.has_value());
    shortcutErrorRow_->setVisible(shortcutError.has_value());
    shortcutError_->setText(QString::fromStdString(shortcutError.value_or("")));

    auto& permissions = model_.permissionManager();
    // One pass per permission. badge points at the tab's member, so placeBadge's result is stored
    // back into the tab.
    for (auto [holder, badge, granted] :
         {std::tuple(accessibilityHolder_, &accessibilityBadge_, permissions.hasAccessibility().get()),
          std::tuple(inputMonitoringHolder_, &inputMonitoringBadge_, permissions.hasInputMonitoring().get())}) {
        PermissionBadge look = permissionBadge(granted);
        *badge = placeBadge(holder, *badge, look.text, look.tint);
    }

    // Refreshed so the switch matches the status after setLaunchAtLogin or after a change made
    // elsewhere.
    launchAtLogin_->refresh();
    // The error row shows whenever the model holds an error, whatever state the switch is in.
    const auto& error = model_.launchAtLoginError().get();
    launchErrorDivider_->setVisible(error.has_value());
    launchErrorRow_->setVisible(error.has_value());
    launchError_->setText(QString::fromStdString(error.value_or("")));
}

}  // namespace orvane::settings
