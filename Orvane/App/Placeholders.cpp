#include "Orvane/App/Placeholders.h"

#include "Orvane/App/Scenes.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = plainLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(17);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

QString statusText(OrvaneAppModel& model) {
    if (auto conflict = model.conflictingRemapperName()) {
        return QString::fromStdString(*conflict) + " is running: Orvane is paused.";
    }
    auto& permissions = model.permissionManager();
    if (!permissions.hasAccessibility().get()) return "Accessibility permission needed.";
    if (!permissions.hasInputMonitoring().get()) return "Input Monitoring permission needed.";
    if (!model.remapConfiguration().remapperEnabled) return "Orvane is off.";
    return model.engineRunning().get() ? "Orvane is active." : "Orvane is not running.";
}

}  // namespace

MenuBarPanelPlaceholder::MenuBarPanelPlaceholder(OrvaneAppModel& model, WindowRouter& router,
                                                 std::function<void()> quit)
    : model_(model) {
    setObjectName("menuBarPanel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading("Orvane", this));
    status_ = plainLabel({}, this);
    layout->addWidget(status_);
    masterSwitch_ = new QCheckBox("Enable remapping", this);
    layout->addWidget(masterSwitch_);
    QObject::connect(masterSwitch_, &QCheckBox::toggled, this, [this](bool on) {
        if (on != model_.remapConfiguration().remapperEnabled) model_.setRemapperEnabled(on);
    });

    auto* settings = new QPushButton("Settings…", this);
    auto* onboarding = new QPushButton("Onboarding…", this);
    auto* quitButton = new QPushButton("Quit Orvane", this);
    layout->addWidget(settings);
    layout->addWidget(onboarding);
    layout->addWidget(quitButton);
    QObject::connect(settings, &QPushButton::clicked, this, [&router] { router.open(scenes::kSettingsId); });
    QObject::connect(onboarding, &QPushButton::clicked, this, [&model, &router] { scenes::openOnboarding(model, router); });
    QObject::connect(quitButton, &QPushButton::clicked, this, [quit = std::move(quit)] { quit(); });

    subscriptions_.push_back(model.engineRunning().observe([this](bool) { refreshStatus(); }));
    subscriptions_.push_back(model.observedConfiguration().observe([this](const auto&) { refreshStatus(); }));
    subscriptions_.push_back(model.permissionManager().hasAccessibility().observe([this](bool) { refreshStatus(); }));
    subscriptions_.push_back(model.permissionManager().hasInputMonitoring().observe([this](bool) { refreshStatus(); }));
    refreshStatus();
}

void MenuBarPanelPlaceholder::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_.permissionManager().refresh();
    model_.refreshLaunchAtLoginStatus();
    model_.syncEngineState();
    refreshStatus();
}

void MenuBarPanelPlaceholder::refreshStatus() {
    status_->setText(statusText(model_));
    QSignalBlocker blocker(masterSwitch_);
    masterSwitch_->setChecked(model_.remapConfiguration().remapperEnabled);
}

SettingsPlaceholder::SettingsPlaceholder(OrvaneAppModel&, std::function<void()> openOnboarding) {
    setObjectName("settingsRoot");
    setMinimumSize(760, 520);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading("Orvane Settings", this));
    layout->addWidget(plainLabel("General, Rules, Advanced and About will appear here.", this));
    auto* onboarding = new QPushButton("Open Onboarding", this);
    layout->addWidget(onboarding, 0, Qt::AlignLeft);
    layout->addStretch();
    QObject::connect(onboarding, &QPushButton::clicked, this, [open = std::move(openOnboarding)] { open(); });
}

}  // namespace orvane
