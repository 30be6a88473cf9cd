#include "Orvane/App/InputAccessHelp.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvane {

namespace {

constexpr const char* kExplanation =
    "Orvane reads your keyboards and types through a virtual keyboard. On Linux both are file "
    "access rights: reading /dev/input/event* (Input Monitoring) and writing /dev/uinput "
    "(Accessibility). Members of the \"input\" group have both once the udev rule that ships "
    "with Orvane is installed. Run these two commands from Orvane's folder, then restart the "
    "computer. Members of \"input\" can read every keyboard, so grant it only to people you trust.";

constexpr const char* kCommands =
    "sudo install -m 0644 packaging/udev/70-orvane-uinput.rules /etc/udev/rules.d/\n"
    "sudo usermod -aG input \"$USER\"";

QLabel* plainText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

std::unique_ptr<QWidget> makeInputAccessHelp() {
    auto page = std::make_unique<QWidget>();
    page->setObjectName("inputAccessHelp");
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(plainText(kExplanation, page.get()));
    auto* commands = plainText(kCommands, page.get());
    commands->setObjectName("inputAccessCommands");
    QFont mono("monospace");
    mono.setStyleHint(QFont::Monospace);
    commands->setFont(mono);
    layout->addWidget(commands);
    layout->addStretch();
    return page;
}

}  // namespace orvane
