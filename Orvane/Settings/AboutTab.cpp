/*
 * Builds the About settings tab from three groups: a version pill, a Help row that copies a
 * plain-text support report to the clipboard, and an Updates group that follows the update
 * manager. The free functions assemble the report from the app model and the host's bundle and
 * system info. versionPillLook computes the pill's look from the environment's scales, and both
 * sizeHint and paintEvent use it, so the pill's size and what it paints always agree. Three
 * update-manager observables trigger refresh, which recomputes every update control from current
 * values. lastError instead raises an error toast through handleUpdateErrorChange.
 */
#include "Orvane/Settings/AboutTab.h"

#include "ComponentKit/Painting.h"
#include "ComponentKit/Pickers/TextDrawing.h"
#include "ComponentKit/Tokens.h"
#include "Orvane/Engine/PhysicalTriggerKey.h"
#include "Orvane/MenuBar/MenuBarPanel.h"
#include "Orvane/Settings/AdvancedTab.h"
#include "Orvane/Settings/TabSupport.h"
#include "Platform/Date.h"
#include "SettingsKitUI/SettingsDivider.h"
#include "SettingsKitUI/SettingsGroup.h"
#include "SettingsKitUI/SettingsRow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvane::settings {

using namespace componentkit;
using settingskitui::SettingsDivider;
using settingskitui::SettingsGroup;
using settingskitui::SettingsRow;

// The result is "Ready" only when both permissions are granted; if either is missing it is "Needs
// Setup".
std::string permissionSummary(OrvaneAppModel& model) {
    auto& permissions = model.permissionManager();
    return permissions.hasAccessibility().get() && permissions.hasInputMonitoring().get() ? "Ready" : "Needs Setup";
}

std::string conflictLine(const std::optional<std::string>& conflictingRemapper) {
    return conflictingRemapper ? "Potential conflict: " + *conflictingRemapper : "No remapper conflicts detected";
}

// Counts the descriptors whose isEnabled is set; the report's total comes from a separate
// behaviorDescriptors call.
int enabledFeatureCount(OrvaneAppModel& model) {
    auto descriptors = model.behaviorDescriptors();
    return int(std::count_if(descriptors.begin(), descriptors.end(), [](const auto& d) { return d.isEnabled; }));
}

// A name that fromTriggerKeyName does not recognise is reported as the Caps Lock key.
std::string supportTriggerLabel(const std::string& triggerKeyName) {
    auto trigger = PhysicalTriggerKey::fromTriggerKeyName(triggerKeyName);
    return triggerKeyLabel(trigger.value_or(PhysicalTriggerKey::capsLock()).key);
}

std::string supportInfo(OrvaneAppModel& model, const BundleInfo& bundle, const SystemInfo& system) {
    // The time first, then the conflict line, then everything else, as of now.
    const std::string generated = platform::iso8601String(platform::Date{model.loop().clock().wallNanos()});
    const auto conflict = model.conflictingRemapperName();
    const auto& configuration = model.remapConfiguration();
    // A conflict takes precedence: the state reads "Paused" even when the remapper is enabled.
    const std::string state = conflict ? "Paused" : configuration.remapperEnabled ? "On" : "Off";
    const std::vector<std::string> lines{
        "Orvane Support Info",
        "Generated: " + generated,
        "App: " + appDisplayName(bundle),
        "Version: " + appVersionText(bundle),
        "Linux: " + systemVersionText(system),
        "Orvane Key: " + state,
        "Permissions: " + permissionSummary(model),
        conflictLine(conflict),
        "Enabled Features: " + std::to_string(enabledFeatureCount(model)) + "/" +
            std::to_string(model.behaviorDescriptors().size()),
        "Trigger Key: " + supportTriggerLabel(configuration.triggerKeyName),
    };
    std::string report;
    // The lines are joined with single newlines and no trailing newline, so the ten lines get nine
    // separators.
    for (const auto& line : lines) report += (report.empty() ? "" : "\n") + line;
    return report;
}

// No corner radius is set here; paintEvent sets it from the widget's real height.
VersionPillLook versionPillLook(const SpacingScale& spacing, const TypographyScale& typography, const std::string& text) {
    VersionPillLook look;
    look.text = TextLook{text, Font::system(typography.captionSize, FontWeight::semibold), Color::secondary()};
    look.paddingH = spacing.sm;
    look.paddingV = spacing.nano + 2;
    look.capsule.fill = ShapeStyle(Color::secondary().opacity(0.14));
    return look;
}

VersionPill::VersionPill(std::string text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
    // The fixed size policy keeps the pill at its sizeHint. Its accessible name is the version
    // text itself.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QString::fromStdString(text_));
    env_ = new EnvReader(this);
    componentkit::adoptAccessibility(this);
}

VersionPillLook VersionPill::look() { return versionPillLook(env_->read(env::spacing), env_->read(env::typography), text_); }

QSize VersionPill::sizeHint() const {
    // look() is non-const because it reads the environment, so the const sizeHint has to cast.
    auto* self = const_cast<VersionPill*>(this);
    VersionPillLook l = self->look();
    // The size is text width plus padding on both sides, and line height plus vertical padding,
    // each rounded up.
    return QSize(int(std::ceil(textWidth(l.text.font, l.text.text) + 2 * l.paddingH)),
                 int(std::ceil(lineHeight(l.text.font) + 2 * l.paddingV)));
}

void VersionPill::paintEvent(QPaintEvent*) {
    VersionPillLook l = look();
    ColorContext colors = ColorContext::read(*env_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF bounds = QRectF(rect());
    ShapeLook capsule = l.capsule;
    // Half the height as the corner radius gives round ends at whatever height the layout assigns.
    capsule.cornerRadius = bounds.height() / 2;
    paintShape(painter, bounds, capsule, colors);
    // The text is centred inside the horizontal padding, so it never touches the rounded ends.
    drawLine(painter, bounds.adjusted(l.paddingH, 0, -l.paddingH, 0), l.text.text, l.text.font,
             toQColor(l.text.color, colors), Qt::AlignCenter);
}

AboutTab::AboutTab(const SettingsServices& services, QWidget* parent)
    : QWidget(parent), services_(services), model_(services.model) {
    setObjectName("aboutTab");
    QVBoxLayout* column = tabColumn(this);

    version_ = new VersionPill(appVersionText(services_.host.bundle));
    addTabGroup(column, new SettingsGroup("About Orvane", std::nullopt,
                                          {new SettingsRow("Version", QStringLiteral("Current app version"),
                                                           Qt::Horizontal, version_)}));

    copy_ = settingsButton("Copy Support Info", [this] { copySupportInfo(); });
    addTabGroup(column, new SettingsGroup("Help", std::nullopt,
                                          {new SettingsRow("Support Info",
                                                           QStringLiteral("Copy details to share if something is not working"),
                                                           Qt::Horizontal, copy_)}));

    // The unavailable caption starts hidden; refresh decides whether it shows.
    automatic_ = settingsSwitch(automaticUpdatesBinding());
    unavailable_ = captionText();
    unavailable_->setObjectName("updatesUnavailable");
    unavailable_->setText(QString::fromUtf8(kUpdatesUnavailableReason));
    unavailable_->hide();
    check_ = settingsButton("Check Now", [this] { menubar::checkForUpdates(model_); });
    lastCheck_ = captionText();
    addTabGroup(column,
                new SettingsGroup("Updates", std::nullopt,
                                  {new SettingsRow("Automatic Updates", QStringLiteral("Check for updates in the background"),
                                                   Qt::Horizontal, controlStack({unavailable_, automatic_})),
                                   new SettingsDivider,
                                   new SettingsRow("Check for Updates", QStringLiteral("Look for newer Orvane builds"),
                                                   Qt::Horizontal, check_),
                                   new SettingsDivider,
                                   new SettingsRow("Last Check", QStringLiteral("Most recent update check"),
                                                   Qt::Horizontal, lastCheck_)}));

    auto& updates = model_.updateManager();
    // The value passed in is ignored, because refresh reads all update state again.
    auto refreshSoon = [this](const auto&) { refresh(); };
    subscriptions_.push_back(updates.state().observe(refreshSoon));
    subscriptions_.push_back(updates.isInitialized().observe(refreshSoon));
    subscriptions_.push_back(updates.lastCheckDate().observe(refreshSoon));
    subscriptions_.push_back(updates.lastError().observe([this](const std::optional<updatekit::UpdateError>& error) {
        // Only what changes while the tab is on screen; an error already there when it
        // appears is not announced.
        if (!isVisible()) return;
        handleUpdateErrorChange(error ? std::optional<std::string>(error->localizedDescription()) : std::nullopt);
    }));
    // This first refresh makes the controls match the current state before any observable changes.
    refresh();
}

std::string AboutTab::supportInfo() const { return settings::supportInfo(model_, services_.host.bundle, services_.host.system); }

void AboutTab::copySupportInfo() {
    // setText returns whether the copy worked, and that result alone picks the success or the
    // error toast.
    if (services_.host.clipboard.setText(supportInfo())) {
        services_.host.toasts.success(kSupportInfoCopied, kSuccessToastSeconds);
    } else {
        services_.host.toasts.error(kSupportInfoNotCopied, kErrorToastSeconds);
    }
}

Binding<bool> AboutTab::automaticUpdatesBinding() {
    return Binding<bool>(
        [this] {
            auto& updates = model_.updateManager();
            // Never shown on while nothing can check, whatever the stored setting says.
            return updates.isInitialized().get() && updates.updater().canCheckForUpdates() &&
                   updates.updater().automaticallyChecksForUpdates();
        },
        [this](const bool& on) { model_.updateManager().setAutomaticChecksEnabled(on); });
}

void AboutTab::handleUpdateErrorChange(const std::optional<std::string>& message) {
    // An error cleared to none leaves lastShownUpdateError_ unchanged, so only a message different
    // from the last one shown raises a toast.
    if (!message) return;
    if (message == lastShownUpdateError_) return;
    lastShownUpdateError_ = message;
    services_.host.toasts.error(*message, kErrorToastSeconds);
}

void AboutTab::refresh() {
    auto& updates = model_.updateManager();
    // While a check is running, the button reads "Checking..." and stays disabled.
    const bool checking = updates.state().get().kind() == updatekit::UpdateState::Kind::checking;
    check_->setTitle(checking ? "Checking..." : "Check Now");
    const bool initialized = updates.isInitialized().get();
    const bool canCheck = initialized && updates.updater().canCheckForUpdates();
    check_->setEnabled(canCheck && !checking);
    automatic_->setEnabled(canCheck);
    // The unavailable caption shows only once the updater is initialized but cannot check. Before
    // initialization it stays hidden, though both controls are already disabled.
    unavailable_->setVisible(initialized && !canCheck);
    // The switch is refreshed so it reads its binding again, which returns off whenever nothing
    // can check.
    automatic_->refresh();
    lastCheck_->setText(QString::fromStdString(updates.lastCheckDescription()));
}

}  // namespace orvane::settings
