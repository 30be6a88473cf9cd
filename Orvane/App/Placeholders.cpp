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

}  // namespace

OnboardingPlaceholder::OnboardingPlaceholder(OrvaneAppModel& model, std::function<void()> close) : model_(model) {
    setObjectName("onboardingRoot");
    setMinimumSize(740, 660);
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading("Welcome to Orvane", this));
    layout->addWidget(plainLabel("The guided set-up will appear here.", this));
    session_ = plainLabel({}, this);
    layout->addWidget(session_);
    auto* finish = new QPushButton("Finish", this);
    layout->addWidget(finish);
    QObject::connect(finish, &QPushButton::clicked, this, [this, close = std::move(close)] {
        model_.completeOnboarding();
        close();
    });
    subscription_ = model.onboardingSessionID().observe([this](const platform::Uuid&) { restart(); });
    restart();
}

void OnboardingPlaceholder::restart() {
    session_->setText("Session " + QString::fromStdString(model_.onboardingSessionID().get().uuidString()));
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
