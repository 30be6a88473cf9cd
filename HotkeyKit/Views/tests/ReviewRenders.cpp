// Pictures for looking at the views, not checks: run with --gtest_also_run_disabled_tests.
// They go to $ORVANE_REVIEW_DIR (else "review" under the working folder).
#include "ComponentKit/RenderToPng.h"
#include "ComponentKit/Tokens.h"
#include "HotkeyKit/Views/HotkeyRecorder.h"
#include "HotkeyKit/Views/KeyboardKeyView.h"
#include "HotkeyKit/Views/KeyboardMappingView.h"
#include "HotkeyKit/Views/PhysicalKeysDisplay.h"
#include "Platform/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QVBoxLayout>

using namespace hotkeykit;
using namespace componentkit;
using platform::ColorScheme;

namespace {

// Fills root with a flat background colour chosen by scheme, and writes the same scheme into
// root's EnvScope under env::colorScheme.
void paintBackground(QWidget& root, ColorScheme scheme) {
    root.setAutoFillBackground(true);
    root.setPalette(QPalette(scheme == ColorScheme::dark ? QColor(40, 40, 42) : QColor(236, 236, 238)));
    EnvScope::on(&root).write(env::colorScheme, scheme);
}

}  // namespace

TEST(ReviewRenders, DISABLED_KeyCapsAndRecorders) {
    // Passed to every recorder and never run here, so each image shows only the state reached
    // synchronously.
    platform::VirtualMainLoop loop;
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QWidget root;
        paintBackground(root, scheme);
        auto* grid = new QGridLayout(&root);
        int row = 0;
        // The first row draws unpressed caps and the second pressed ones, over short,
        // function-key, long-word and modifier labels (both glyph and text).
        for (bool pressed : {false, true}) {
            int column = 0;
            for (auto [label, modifier] : std::initializer_list<std::pair<const char*, bool>>{
                     {"A", false}, {"F1", false}, {"delete", false}, {"⌘", true}, {"cmd", true}, {"shift", true}}) {
                grid->addWidget(new KeyboardKeyView(QString::fromUtf8(label), modifier, pressed), row, column++);
            }
            ++row;
        }
        // Draws ⇧⌘K as physical keys and as text; the text display is also given the option event
        // flag.
        const Hotkey hotkey(KeyCode::k, {ModifierSet::shift, ModifierSet::command});
        grid->addWidget(new PhysicalKeysDisplay(hotkey, QStringLiteral("Click to set"), false, 0), row++, 0, 1, 6);
        grid->addWidget(new PhysicalKeysTextDisplay(hotkey, QStringLiteral("Click to set"), true,
                                                    platform::eventflags::option),
                        row++, 0, 1, 6);
        // For each display mode, three recorders share a row: one with nothing set, one
        // mid-recording and one holding the hotkey.
        for (HotkeyDisplayMode mode : {HotkeyDisplayMode::symbols, HotkeyDisplayMode::physicalKeys, HotkeyDisplayMode::text}) {
            auto* idle = new HotkeyRecorder(Binding<std::optional<Hotkey>>::stored(std::nullopt), QStringLiteral("Click to set"),
                                            true, mode, loop);
            auto* recording = new HotkeyRecorder(Binding<std::optional<Hotkey>>::stored(hotkey), QStringLiteral("Click to set"),
                                                 true, mode, loop);
            // Starts recording, then feeds a flagsChanged event carrying the command flag, so the
            // image shows a recording in progress with a modifier held.
            recording->startRecording();
            recording->handleKeyEvent({HotkeyKeyEvent::Type::flagsChanged, 55, platform::eventflags::command});
            auto* recorded = new HotkeyRecorder(Binding<std::optional<Hotkey>>::stored(hotkey), QStringLiteral("Click to set"),
                                                true, mode, loop);
            grid->addWidget(idle, row, 0, 1, 2);
            grid->addWidget(recording, row, 2, 1, 2);
            grid->addWidget(recorded, row++, 4, 1, 2);
        }
        // Fixes the width at 720 and takes the height from sizeHint, so every grid row fits in the
        // image.
        root.resize(720, root.sizeHint().height());
        const QString name = scheme == ColorScheme::dark ? "dark" : "light";
        // ASSERT ends the test when the PNG cannot be written, rather than continuing to the dark
        // scheme.
        ASSERT_TRUE(renderToPng(root, reviewImagePath("h25-caps-" + name)));
    }
}

TEST(ReviewRenders, DISABLED_MappingViews) {
    struct Case {
        const char* name;
        const KeyboardLayout* layout;
        int width;
        ColorScheme scheme;
    };
    // Held in a local so the table's pointer stays valid for the whole loop.
    const KeyboardLayout noKeypad = KeyboardLayout::macOSCompactNoKeypad();
    const Case cases[] = {
        {"compact-600-dark", &KeyboardLayout::macOSCompact(), 600, ColorScheme::dark},
        {"compact-420-light", &KeyboardLayout::macOSCompact(), 420, ColorScheme::light},
        {"full-1000-dark", &KeyboardLayout::macOSFullANSI(), 1000, ColorScheme::dark},
        {"full-700-light", &KeyboardLayout::macOSFullANSI(), 700, ColorScheme::light},
        {"nokeypad-800-dark", &noKeypad, 800, ColorScheme::dark},
    };
    for (const Case& c : cases) {
        QWidget root;
        paintBackground(root, c.scheme);
        auto* column = new QVBoxLayout(&root);
        // Starts the selection on j, so each image shows a selected cap and the selection panel.
        auto selected = Binding<std::optional<KeyCode>>::stored(KeyCode::j);
        // The tap callback is left empty, while assign and clear get no-op callbacks so the panel
        // and the clear control are allowed to appear.
        auto* view = new KeyboardMappingView(
            *c.layout,
            {{KeyCode::h, "Left Arrow", "moves left"}, {KeyCode::j, "Down Arrow", std::nullopt},
             {KeyCode::k, "Up Arrow", ""}, {KeyCode::l, "Right Arrow", std::nullopt}},
            {{"arrow", "Arrow", std::nullopt}}, selected, true, {}, [](KeyCode, const KeyboardMappingAction&) {},
            [](KeyCode) {});
        column->addWidget(view);
        column->addStretch(1);
        // Sizes and shows root at the wanted width before reading the height hint, so the hint
        // reflects the unit the view derives from that width.
        root.resize(c.width + 22, 700);
        root.show();
        root.resize(c.width + 22, root.sizeHint().height());
        ASSERT_TRUE(renderToPng(root, reviewImagePath(QString("h25-mapping-") + c.name)));
    }
}
