/*
 * Builds the Linux input-access help page. It shows an optional status sentence, an explanation,
 * and one or two sections, each with a heading, a body and a command block whose Copy button
 * writes the commands to the given clipboard. The text helper gives every label the same plain,
 * selectable setup, and points rounds spacing tokens to whole pixels. The page's minimum width
 * comes from the body font, so the prose wraps at about 64 characters, while command blocks never
 * wrap and can widen it.
 */
#include "Orvane/App/InputAccessHelp.h"

#include "ComponentKit/Buttons/Button.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/Tokens.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <string>

namespace orvane {

namespace {

using namespace componentkit;

constexpr const char* kExplanation =
    "Orvane's keyboard work is done by its input service, orvane-input, a small program that runs "
    "apart from this app, so that nothing the app does can hold up your typing. Accessibility "
    "means the service is running and lets you in: it serves only the user whose session is "
    "active on this computer's seat. Input Monitoring means the service can read at least one "
    "keyboard.";

// inputAccessMissingText quotes this title inside its sentence, so renaming the heading changes
// the status sentence with it.
constexpr const char* kServiceTitle = "With Orvane installed";
constexpr const char* kServiceText =
    "Orvane's input service reads the keyboards for you, for whoever is logged in at the "
    "screen. Turn it on once:";

// Also quoted by inputAccessMissingText for build-tree runs, so the heading and the sentence
// always name the same section.
constexpr const char* kDeveloperTitle = "Without the service (this build)";
constexpr const char* kDeveloperText =
    "This Orvane runs from a build folder. In its source checkout, install the developers' udev "
    "rule and join the \"input\" group, then log out and back in. Members of \"input\" can "
    "read every keyboard and type into every session, so do this only on your own computer.";

// Where the prose wraps: a comfortable line, in characters of the body font.
constexpr int kLineCharacters = 64;

// Rounds half away from zero: 7.5 gives 8 and 2.4 gives 2.
int points(double value) { return int(std::lround(value)); }

// Plain text keeps quotes, dollar signs and angle brackets in commands literal instead of being
// read as rich text. Mouse selection lets a reader copy any part by hand.
QLabel* text(const QString& content, const Font& font, QWidget* parent, bool wraps = true) {
    auto* label = new QLabel(content, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wraps);
    label->setFont(toQFont(font));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A command on a tinted rounded block, never wrapped, with a Copy button beside it.
class CommandBlock final : public QWidget {
public:
    // `purpose` names the block to screen readers, which hear each Copy button apart.
    CommandBlock(const QString& commands, const QString& purpose, settings::Clipboard& clipboard,
                 const TypographyScale& type, const SpacingScale& spacing, QWidget* parent)
        : QWidget(parent), radius_(Environment::read(parent, env::inlineCornerRadius)) {
        // The row's margins come from the spacing scale. With sm = 8 and xs = 4, the left margin
        // is 12 and the other three are 8, so the text sits a little further from the tinted edge
        // than the button does.
        auto* row = new QHBoxLayout(this);
        const int pad = points(spacing.sm);
        row->setContentsMargins(pad + points(spacing.xs), pad, pad, pad);
        row->setSpacing(points(spacing.md));
        // A monospaced copy of the body font, so the commands keep the body size but line up by
        // character.
        Font mono = type.bodyFont();
        mono.design = FontDesign::monospaced;
        // Not wrapped, so each command of a multi-line block stays on its own line and is never
        // broken inside a command.
        auto* label = text(commands, mono, this, false);
        label->setObjectName("inputAccessCommands");
        row->addWidget(label, 1, Qt::AlignVCenter);
        auto* copy = new Button(QStringLiteral("Copy"), this);
        copy->setObjectName("copyCommands");
        copy->setAccessibleName(QStringLiteral("Copy commands: ") + purpose);
        EnvScope::on(copy).write(env::buttonStyle, ComponentButtonStyle::secondary);
        // The timer below is given this guard as its context, and its lambda checks it, so a
        // button destroyed within the two seconds is never touched.
        QPointer<Button> guard = copy;
        // The commands are captured by value and the clipboard by reference, which is why the
        // clipboard must outlive the page.
        QObject::connect(copy, &QAbstractButton::clicked, copy, [commands, &clipboard, guard] {
            // The clipboard's success flag picks the button's title: "Copied" or "Not Copied".
            const bool taken = clipboard.setText(commands.toStdString());
            guard->setTitle(taken ? QStringLiteral("Copied") : QStringLiteral("Not Copied"));
            QTimer::singleShot(2000, guard, [guard] {
                if (guard) guard->setTitle(QStringLiteral("Copy"));
            });
        });
        // Aligned to the top, so a multi-line block keeps its button beside the first command.
        row->addWidget(copy, 0, Qt::AlignTop);
    }

protected:
    // Fills at 7% and strokes one pixel at 10% of the primary colour, resolved for this widget's
    // colour context so both schemes get a faint tint.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const ColorContext colors = ColorContext::at(this);
        fillRoundedRect(painter, QRectF(rect()), radius_, toQColor(Color::primary().opacity(0.07), colors));
        strokeInside(painter, QRectF(rect()), radius_, 1, toQColor(Color::primary().opacity(0.1), colors));
    }

private:
    // Read once in the constructor from the parent's environment.
    double radius_;
};

}  // namespace


// Checks in order of need. For example, (false, any, true) points to the developer section,
// (false, any, false) to the service command, and (true, false, any) to Input Monitoring. (true,
// true, any) gives the empty string.
std::string inputAccessMissingText(bool hasAccessibility, bool hasInputMonitoring, bool fromBuildTree) {
    // Without Accessibility nothing reaches the service, Input Monitoring included: the one
    // thing to do is to turn the service on, or, for a build run where it is, to let this build
    // run its own.
    if (!hasAccessibility && fromBuildTree)
        return "Accessibility is missing: the input service does not answer you, so let this build run its own with "
               "the commands under \"" + std::string(kDeveloperTitle) + "\".";
    if (!hasAccessibility)
        return "Accessibility is missing: the input service does not answer you, so turn it on with the command under "
               "\"" + std::string(kServiceTitle) + "\".";
    // Reached only with Accessibility granted, so the service answers and the fault is on the
    // keyboard side.
    if (!hasInputMonitoring)
        return "Input Monitoring is missing: the input service can read no keyboard, so plug one in, or check that "
               "the service runs with the \"input\" group.";
    // An empty result makes makeInputAccessHelp leave out the status label.
    return {};
}

// Every label and block is created with the page as parent, so the returned page owns the whole
// tree.
std::unique_ptr<QWidget> makeInputAccessHelp(settings::Clipboard& clipboard, const std::string& missing,
                                             bool fromBuildTree) {
    auto page = std::make_unique<QWidget>();
    page->setObjectName("inputAccessHelp");
    const TypographyScale type = Environment::read(page.get(), env::typography);
    const SpacingScale spacing = Environment::read(page.get(), env::spacing);

    auto* layout = new QVBoxLayout(page.get());
    const int margin = points(spacing.xl);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(points(spacing.md));
    // The status leads in the headline font, above the explanation, only when there is something
    // missing.
    if (!missing.empty()) {
        QLabel* status = text(QString::fromStdString(missing), type.headlineFont(), page.get());
        status->setObjectName("inputAccessMissing");
        layout->addWidget(status);
    }
    // Wrapped prose gets a readable measure; the command blocks never wrap and may widen it.
    QLabel* intro = text(kExplanation, type.bodyFont(), page.get());
    // For example, an average character width of 7 pixels gives 448, and with a 24-pixel margin
    // the page is at least 496 wide.
    const int measure = QFontMetrics(intro->font()).averageCharWidth() * kLineCharacters;
    page->setMinimumWidth(measure + 2 * margin);
    layout->addWidget(intro);

    // Captures the layout, page, type, spacing and clipboard by reference; it runs only within
    // this call.
    auto section = [&](const char* title, const char* body, const QString& commands, const char* name) {
        auto* heading = text(title, type.headlineFont(), page.get());
        layout->addSpacing(points(spacing.xs));
        layout->addWidget(heading);
        layout->addWidget(text(body, type.bodyFont(), page.get()));
        // The section title becomes the button's purpose, so a screen reader hears, for example,
        // "Copy commands: With Orvane installed".
        auto* block = new CommandBlock(commands, QString::fromUtf8(title), clipboard, type, spacing, page.get());
        block->setObjectName(name);
        layout->addWidget(block);
    };
    // The service section always shows; the developer section is added after it only for a
    // build-tree run.
    section(kServiceTitle, kServiceText, QString::fromUtf8(kInputServiceCommand), "inputServiceBlock");
    if (fromBuildTree)
        section(kDeveloperTitle, kDeveloperText, QString::fromUtf8(kDeveloperAccessCommands), "developerAccessBlock");
    // The stretch takes any extra height, keeping the sections at the top of a taller window.
    layout->addStretch(1);
    return page;
}

}  // namespace orvane
