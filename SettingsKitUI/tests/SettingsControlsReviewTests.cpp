/*
 * Builds one page holding every settings control and renders it to a PNG for a person to inspect,
 * once in the dark scheme and once in the light. The test itself checks only that a readable image
 * was written. Each pass uses its own simulated appearance, virtual main loop and root widget, so
 * nothing carries over between schemes.
 */
#include "ComponentKit/AppTheme.h"
#include "ComponentKit/AppearanceBridge.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/RenderToPng.h"
#include "ComponentKit/TokenWrites.h"
#include "ComponentKit/Tokens.h"
#include "Platform/SystemAppearance.h"
#include "Platform/VirtualMainLoop.h"
#include "SettingsKitUI/SettingsDivider.h"
#include "SettingsKitUI/SettingsDurationPicker.h"
#include "SettingsKitUI/SettingsGroup.h"
#include "SettingsKitUI/SettingsHotkeyRow.h"
#include "SettingsKitUI/SettingsKeybindingRecorder.h"
#include "SettingsKitUI/SettingsOptionSelector.h"
#include "SettingsKitUI/SettingsPicker.h"
#include "SettingsKitUI/SettingsRow.h"
#include "SettingsKitUI/SettingsSlider.h"
#include "SettingsKitUI/SettingsStepper.h"
#include "SettingsKitUI/SettingsTextField.h"
#include "SettingsKitUI/SettingsToggle.h"
#include "SettingsKitUI/SettingsVerticalPicker.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

using namespace componentkit;
using namespace settingskitui;

namespace review {

// Density gives the generic pickers on the page a small three-valued enum.
enum class Density { compact, regular, roomy };

// Display names for the three values; the empty string is reached only by a value outside them.
inline std::string description(Density density) {
    switch (density) {
        case Density::compact: return "Compact";
        case Density::regular: return "Regular";
        case Density::roomy: return "Roomy";
    }
    return "";
}

}  // namespace review

// AllCases lists the Density values in order, for components that enumerate an enum's cases
// through it.
template <>
struct componentkit::AllCases<review::Density> {
    static constexpr std::array values{review::Density::compact, review::Density::regular, review::Density::roomy};
};

using review::Density;

namespace {

// Every control row in groups, and three recorders: idle, recording and recorded.
void fillPage(QWidget& root, platform::MainLoop& loop) {
    auto* layout = new QVBoxLayout(&root);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(20);
    // The Clear label is passed to the second text field as its trailing accessory.
    auto* clear = new QLabel("Clear");
    // Each group gets its title, an optional subtitle and its rows, all with stored bindings, so
    // no settings model is needed.
    layout->addWidget(new SettingsGroup(
        QStringLiteral("Text and switches"), std::nullopt,
        {new SettingsTextField(QStringLiteral("Profile name"), std::nullopt, QStringLiteral("Untitled"),
                               Binding<std::string>::stored("Work laptop"), false, 180.0, nullptr),
         new SettingsTextField(QStringLiteral("Licence key"), QStringLiteral("Kept in your keyring"),
                               QStringLiteral("Paste the key"), Binding<std::string>::stored("secret"), true,
                               std::nullopt, clear),
         new SettingsToggle(QStringLiteral("Play sounds"), QStringLiteral("A click on every remap"),
                            Binding<bool>::stored(true))}));
    layout->addWidget(new SettingsGroup(
        QStringLiteral("Numbers"), QStringLiteral("Stepped and continuous values."),
        {new SettingsSlider(QStringLiteral("Opacity"), std::nullopt, Binding<double>::stored(0.75), 0.0, 1.0, 0.25,
                            std::nullopt, true, 2),
         new SettingsDivider,
         new SettingsStepper(QStringLiteral("Repeat limit"), QStringLiteral("Per second"), Binding<int>::stored(30), 0,
                             100, 10, std::nullopt, std::nullopt, loop),
         new SettingsDivider,
         new SettingsDurationPicker(QStringLiteral("Focus length"), QStringLiteral("Minutes per session"),
                                    Binding<int>::stored(25), 5, 120)}));
    layout->addWidget(new SettingsGroup(
        QStringLiteral("Choices"), std::nullopt,
        {new SettingsPicker(QStringLiteral("Density"), std::nullopt, Binding<Density>::stored(Density::regular)),
         new SettingsPicker(QStringLiteral("Density"), QStringLiteral("As a menu"),
                            Binding<Density>::stored(Density::roomy), PickerStyle::menu),
         new SettingsRow(QStringLiteral("Units"), std::nullopt, Qt::Horizontal,
                         new SettingsOptionSelector(Binding<std::string>::stored("pt"),
                                                    std::vector<std::string>{"px", "pt", "em"}, false,
                                                    [](const std::string& s) { return s; })),
         new SettingsVerticalPicker(Binding<Density>::stored(Density::compact),
                                    {{Density::compact, "keyboard"},
                                     {Density::regular, "gear"},
                                     {Density::roomy, "star"}},
                                    {{Density::compact, "Compact"}, {Density::regular, "Regular"},
                                     {Density::roomy, "Roomy"}})}));
    // Recording starts, then a flagsChanged event arrives carrying command and shift and no key
    // code.
    auto* recording = new KeybindingRecorder(QStringLiteral("Show panel"), QStringLiteral("While recording"),
                                             Binding<std::string>::stored(""), loop);
    recording->beginRecording();
    recording->handleKeyEvent({RecorderKeyEvent::Type::flagsChanged, std::nullopt,
                               platform::eventflags::command | platform::eventflags::shift});
    // This recorder gets a keyDown with key code 40 plus control and option after recording
    // starts.
    auto* recorded = new KeybindingRecorder(QStringLiteral("Toggle remapper"), QStringLiteral("Recorded"),
                                            Binding<std::string>::stored(""), loop);
    recorded->beginRecording();
    recorded->handleKeyEvent(
        {RecorderKeyEvent::Type::keyDown, 40, platform::eventflags::control | platform::eventflags::option});
    // The last group puts a fixed hot-key row, an untouched recorder and the two prepared ones
    // side by side.
    layout->addWidget(new SettingsGroup(
        QStringLiteral("Shortcuts"), std::nullopt,
        {new SettingsHotkeyRow(QStringLiteral("Quick toggle"), QStringLiteral("Set in the hot key tab"), "⌃ ⌥ K"),
         new KeybindingRecorder(QStringLiteral("Open settings"), QStringLiteral("Idle, nothing recorded"),
                                Binding<std::string>::stored(""), loop),
         recording, recorded}));
    // The stretch keeps the groups at the top of the tall root.
    layout->addStretch(1);
}

}  // namespace

// The dark scheme uses the appended app theme and preset as they are, while the light scheme also
// applies the light settings theme.
TEST(SettingsControls, RenderForReviewInBothSchemes) {
    for (auto scheme : {platform::ColorScheme::dark, platform::ColorScheme::light}) {
        const bool dark = scheme == platform::ColorScheme::dark;
        platform::SimulatedSystemAppearance appearance;
        appearance.setColorScheme(scheme);
        platform::VirtualMainLoop loop;
        QWidget root;
        installSystemAppearance(&root, appearance);
        EnvScope::on(&root).append(writes::appTheme(AppTheme::standard()));
        EnvScope::on(&root).append(writes::componentPreset(ComponentPreset::settings));
        if (!dark) applySettingsTheme(&root, SettingsTheme::light());
        root.setAutoFillBackground(true);
        // An opaque background is filled so the PNG has a scheme-matching backdrop instead of
        // transparency.
        root.setPalette(QPalette(dark ? QColor(30, 30, 34) : QColor(236, 236, 238)));
        fillPage(root, loop);
        root.resize(560, 1040);
        const QString page = reviewImagePath(dark ? "settings-controls-dark" : "settings-controls-light");
        // ASSERT ends the test at the first failed render, before the image is reloaded.
        ASSERT_TRUE(renderToPng(root, page));
        EXPECT_FALSE(QImage(page).isNull());
    }
}
