#include "Orvane/App/InputAccessHelp.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvane {

namespace {

constexpr const char* kExplanation =
    "Orvane's keyboard work is done by its input service, orvane-input, a small program that runs "
    "apart from this app, so that nothing the app does can hold up your typing. Accessibility "
    "means the service is running and lets you in: it serves only the user whose session is "
    "active on this computer's seat. Input Monitoring means the service can read at least one "
    "keyboard. If either is missing, install Orvane's package and enable the service:";

constexpr const char* kCommands = "sudo systemctl enable --now orvane-input.socket";

constexpr const char* kDeveloperNote =
    "Without the service, Orvane starts orvane-input itself when you may open the keyboards and "
    "/dev/uinput, e.g. on a developer's machine as a member of the \"input\" group with Orvane's "
    "udev rule installed (sudo install -m 0644 packaging/udev/70-orvane-uinput.rules "
    "/etc/udev/rules.d/ && sudo usermod -aG input \"$USER\", then log in again). Members of "
    "\"input\" can read every keyboard in every session, so the service is the better way.";

QLabel* plainText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

std::string inputAccessMissingText(bool hasAccessibility, bool hasInputMonitoring) {
    constexpr const char* accessibility =
        "Accessibility: the input service does not answer, or it serves another user's session "
        "on this seat";
    constexpr const char* inputMonitoring = "Input Monitoring: the input service can read no keyboard";
    if (!hasAccessibility && !hasInputMonitoring)
        return std::string("Missing now: ") + accessibility + "; and " + inputMonitoring + ".";
    if (!hasAccessibility) return std::string("Missing now: ") + accessibility + ".";
    if (!hasInputMonitoring)
        return std::string("Missing now: ") + inputMonitoring +
               ". Check that a keyboard is plugged in; the installed service reads keyboards as "
               "the \"input\" group.";
    return {};
}

std::unique_ptr<QWidget> makeInputAccessHelp(const std::string& missing) {
    auto page = std::make_unique<QWidget>();
    page->setObjectName("inputAccessHelp");
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    if (!missing.empty()) {
        auto* status = plainText(QString::fromStdString(missing), page.get());
        status->setObjectName("inputAccessMissing");
        layout->addWidget(status);
    }
    layout->addWidget(plainText(kExplanation, page.get()));
    auto* commands = plainText(kCommands, page.get());
    commands->setObjectName("inputAccessCommands");
    QFont mono("monospace");
    mono.setStyleHint(QFont::Monospace);
    commands->setFont(mono);
    layout->addWidget(commands);
    layout->addWidget(plainText(kDeveloperNote, page.get()));
    layout->addStretch();
    return page;
}

}  // namespace orvane
