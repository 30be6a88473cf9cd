/*
 * Provides the settings placeholder: a heading, a line of text and a button that calls the
 * onboarding callback, using plain Qt widgets with local label helpers.
 */
#include "Orvane/App/Placeholders.h"

#include "Orvane/App/Scenes.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Plain, word-wrapped text.
QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A plain label with its font enlarged to 17 points and made demi-bold.
QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = plainLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(17);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

}  // namespace

// The model argument is unused here; only the callback is kept.
SettingsPlaceholder::SettingsPlaceholder(OrvaneAppModel&, std::function<void()> openOnboarding) {
    setObjectName("settingsRoot");
    setMinimumSize(760, 520);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading("Orvane Settings", this));
    layout->addWidget(plainLabel("General, Rules, Advanced and About will appear here.", this));
    auto* onboarding = new QPushButton("Open Onboarding", this);
    layout->addWidget(onboarding, 0, Qt::AlignLeft);
    layout->addStretch();
    // The callback is moved into the click handler, which lives as long as this widget.
    QObject::connect(onboarding, &QPushButton::clicked, this, [open = std::move(openOnboarding)] { open(); });
}

}  // namespace orvane
