/*
 * Builds the settings window around the settings library's view. The tab enum maps to raw ids,
 * titles and icons; the configuration turns each tab into a section, and the view calls
 * tabContent() to build each section's widget. The window owns the profile transfer that the
 * Advanced tab is given, so it must outlive the view. Save failures reported by the model become
 * error toasts over the content. Each non-spontaneous show re-reads state through refreshState().
 */
#include "Orvane/Settings/SettingsWindow.h"

#include "SettingsKitUI/SettingsSidebar.h"
#include "SettingsKitUI/SettingsSidebarCell.h"

#include "Orvane/Settings/AboutTab.h"
#include "Orvane/Settings/AdvancedTab.h"
#include "Orvane/Settings/GeneralTab.h"
#include "Orvane/Settings/RulesTab.h"
#include "Orvane/Settings/TabSupport.h"
#include "SettingsKitUI/SettingsTheme.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

namespace orvane::settings {

// Every enumerator is handled, so the trailing empty string is reached only for a value outside
// the enum. The result is also the section id that settingsTabFromRawValue() reads back.
std::string_view rawValue(OrvaneSettingsTab tab) {
    switch (tab) {
        case OrvaneSettingsTab::general: return "general";
        case OrvaneSettingsTab::rules: return "rules";
        case OrvaneSettingsTab::advanced: return "advanced";
        case OrvaneSettingsTab::about: return "about";
    }
    return "";
}

// This is a linear scan over the four tabs. "rules" gives rules, while "Rules" and "" give none,
// since no tab's raw value is empty.
std::optional<OrvaneSettingsTab> settingsTabFromRawValue(std::string_view text) {
    for (OrvaneSettingsTab tab : kAllSettingsTabs) {
        if (rawValue(tab) == text) return tab;
    }
    return std::nullopt;
}

std::string_view title(OrvaneSettingsTab tab) {
    switch (tab) {
        case OrvaneSettingsTab::general: return "General";
        case OrvaneSettingsTab::rules: return "Rules";
        case OrvaneSettingsTab::advanced: return "Advanced";
        case OrvaneSettingsTab::about: return "About";
    }
    return "";
}

std::string_view iconName(OrvaneSettingsTab tab) {
    switch (tab) {
        case OrvaneSettingsTab::general: return "gearshape";
        case OrvaneSettingsTab::rules: return "list.bullet.rectangle";
        case OrvaneSettingsTab::advanced: return "wrench.and.screwdriver";
        case OrvaneSettingsTab::about: return "info.circle";
    }
    return "";
}

// Each call makes a fresh section per tab, in kAllSettingsTabs order, which is also the sidebar
// order.
settingskit::SettingsSectionList OrvaneSettingsConfiguration::sections() const {
    settingskit::SettingsSectionList sections;
    for (OrvaneSettingsTab tab : kAllSettingsTabs) sections.push_back(std::make_shared<OrvaneSettingsSection>(tab));
    return sections;
}

SettingsWindow::SettingsWindow(SettingsServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setObjectName("settingsRoot");
    setMinimumSize(kMinimumSize);
    settingskitui::applySettingsTheme(this, settingskitui::SettingsTheme::metallic());
    // The transfer is made before the view, because the Advanced tab that the view's callback
    // builds is handed *profiles_.
    profiles_ = std::make_unique<ProfileTransfer>(services_.model, services_.host.fileDialogs, services_.host.profileFiles,
                                                  services_.host.toasts);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new settingskitui::SettingsView(
        std::make_shared<OrvaneSettingsConfiguration>(),
        [this](const settingskit::SettingsSection& section) { return tabContent(section); },
        settingskitui::SettingsWindowServices{services_.host.windows, services_.model.loop()});
    layout->addWidget(view_);

    // The header area holds "Open Onboarding" at its trailing end, whatever tab is shown.
    onboarding_ = settingsButton("Open Onboarding", [this] { openOnboarding(); });
    auto* header = new QHBoxLayout(view_->header());
    // The right margin matches the header's horizontal padding, so the button lines up with the
    // header's edge.
    header->setContentsMargins(0, 0, int(view_->look().headerPaddingH), 0);
    header->addStretch(1);
    header->addWidget(onboarding_, 0, Qt::AlignVCenter);
    // Tab follows the screen: the sidebar, the header's button, then the tab below it.
    if (!view_->sidebar()->cells().empty()) QWidget::setTabOrder(view_->sidebar()->cells().back(), onboarding_);

    // The overlay is made after the view, so as the later sibling it is stacked above it.
    toasts_ = new componentkit::ToastContainer(this, services_.host.toasts);

    // A change that cannot be saved is lost at the next start: say so where the user works,
    // once each time saving starts to fail.
    saveFailures_ = services_.model.settingsSaveError().observe([this](const std::optional<std::string>& error) {
        // An empty optional, meaning saving works again, shows nothing.
        if (error) services_.host.toasts.error(*error, kErrorToastSeconds);
    });
}

// The ProfileTransfer member is destroyed before QWidget's destructor deletes the children.
// Without the explicit delete of view_, the tabs would still exist after the transfer is gone.
SettingsWindow::~SettingsWindow() {
    // The tabs refer to the transfer: they go first.
    delete view_;
}

// Sections from another configuration fail the cast and get null. General and About get all the
// services, Rules gets only the model and the workspace, and Advanced gets the model and the
// shared transfer.
QWidget* SettingsWindow::tabContent(const settingskit::SettingsSection& section) {
    auto* ours = dynamic_cast<const OrvaneSettingsSection*>(&section);
    if (!ours) return nullptr;
    switch (ours->tab()) {
        case OrvaneSettingsTab::general: return new GeneralTab(services_);
        case OrvaneSettingsTab::rules: return new RulesTab(services_.model, services_.host.workspace);
        case OrvaneSettingsTab::advanced: return new AdvancedTab(services_.model, *profiles_);
        case OrvaneSettingsTab::about: return new AboutTab(services_);
    }
    return nullptr;
}

// The qualified name calls the free function rather than this member.
void SettingsWindow::openOnboarding() { settings::openOnboarding(services_); }

void SettingsWindow::refreshState() {
    services_.model.permissionManager().refresh();
    services_.model.refreshLaunchAtLoginStatus();
    services_.model.syncEngineState();
}

// The base handler runs first, so the widget is already shown when the refresh starts.
void SettingsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only a real showing counts, not the window coming back from being minimised.
    if (!event->spontaneous()) refreshState();
}

}  // namespace orvane::settings
