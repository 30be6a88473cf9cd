/*
 * Renders settings widgets to PNG files for visual review instead of checking values: a whole
 * SettingsView under two settings themes, the sidebar cells in their states, and the theme picker
 * rows under dark and light system schemes. Each test builds an unparented root widget and writes
 * a ManualFrameClock and a simulated system appearance into its environment. It then fills the
 * root through a layout and runs the clock or virtual main loop until idle before rendering. The
 * only assertion is that each render succeeded, and ReviewConfiguration lists three sections of
 * which page gives content only to "general".
 */
#include "ComponentKit/AppTheme.h"
#include "ComponentKit/AppearanceBridge.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/RenderToPng.h"
#include "ComponentKit/Tokens.h"
#include "ComponentKit/tests/WindowTestSupport.h"
#include "Platform/StandardOutput.h"
#include "Platform/SystemAppearance.h"
#include "Platform/VirtualMainLoop.h"
#include "SettingsKitUI/SettingsControlStyles.h"
#include "SettingsKitUI/SettingsGroup.h"
#include "SettingsKitUI/SettingsRow.h"
#include "SettingsKitUI/SettingsSidebarCell.h"
#include "SettingsKitUI/SettingsThemeManager.h"
#include "SettingsKitUI/SettingsView.h"
#include "SettingsKitUI/ThemePicker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace componentkit;
using namespace settingskitui;
using settingskit::BasicSettingsSection;
using settingskit::SettingsSection;

namespace {

// Returns three fresh sections on every call; their ids are what page tests against and what
// view->select names.
class ReviewConfiguration final : public settingskit::SettingsConfiguration {
public:
    settingskit::SettingsSectionList sections() const override {
        return {std::make_shared<BasicSettingsSection>("general", "General", "gearshape"),
                std::make_shared<BasicSettingsSection>("rules", "Rules", "keyboard"),
                std::make_shared<BasicSettingsSection>("about", "About", "info.circle")};
    }
};

// Builds the page for one section as an unparented widget, a zero-margin column with 16 between
// items. Only "general" is filled, with an Appearance group holding the theme picker, the
// exporter, toggles bound to stored true and false values and an input field; any other id yields
// an empty page.
QWidget* page(const SettingsSection& section, ThemeManager& themes, platform::StandardOutput& output) {
    auto* root = new QWidget;
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    if (section.id() == "general") {
        layout->addWidget(new SettingsGroup(
            QStringLiteral("Appearance"), std::nullopt,
            {new SettingsThemePicker(themes), new SettingsThemeExporter(themes, output),
             new SettingsRow(QStringLiteral("Metallic toggle"), std::nullopt, Qt::Horizontal,
                             new MetallicToggle(Binding<bool>::stored(true))),
             new SettingsRow(QStringLiteral("Off"), std::nullopt, Qt::Horizontal,
                             new MetallicToggle(Binding<bool>::stored(false))),
             new SettingsRow(QStringLiteral("Name"), QStringLiteral("An input field"), Qt::Horizontal,
                             new SettingsInputField(new QLineEdit(QStringLiteral("Orvane"))))}));
    }
    return root;
}

}  // namespace

TEST(SettingsWindowReview, RendersTheViewTheCellsAndThePicker) {
    // Every object is rebuilt for each theme type, so no manager, clock or loop state from the
    // metallic pass leaks into the dark one.
    for (ThemeType type : {ThemeType::metallic, ThemeType::dark}) {
        platform::VirtualMainLoop loop;
        componentkit::testing::SimWindowLocator windows;
        ThemeManager themes;
        platform::CapturingStandardOutput output;
        platform::SimulatedSystemAppearance appearance;
        // The system scheme is dark in both passes, so the two images differ only by the settings
        // theme.
        appearance.setColorScheme(platform::ColorScheme::dark);
        QWidget root;
        ManualFrameClock clock;
        // The clock goes into root's environment before any child exists, and the
        // clock.runUntilIdle call below is what advances it.
        EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
        installSystemAppearance(&root, appearance);
        EnvScope::on(&root).append(componentkit::writes::appTheme(AppTheme::standard()));
        applySettingsTheme(&root, createTheme(type));
        root.setAutoFillBackground(true);
        root.setPalette(QPalette(QColor(40, 44, 52)));
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(20, 20, 20, 20);
        // The page factory captures themes and output by reference; they are declared before root,
        // so root and the view it ends up owning through the layout are destroyed first.
        auto* view = new SettingsView(std::make_shared<ReviewConfiguration>(),
                                      [&](const SettingsSection& s) { return page(s, themes, output); },
                                      {windows, loop});
        layout->addWidget(view);
        root.resize(840, 540);
        // Lets work the view posts to the virtual main loop finish before the first image is
        // taken.
        loop.runUntilIdle();
        const std::string name = std::string("settings-view-") + std::string(rawValue(type));
        ASSERT_TRUE(renderToPng(root, reviewImagePath(QString::fromStdString(name))));
        // Switching to "rules" shows its empty page; running the clock to idle lets the selection
        // change finish before the second image, whose name adds "-rules".
        view->select("rules");
        clock.runUntilIdle();
        ASSERT_TRUE(renderToPng(root, reviewImagePath(QString::fromStdString(name + "-rules"))));
    }
}

TEST(SettingsWindowReview, RendersCellStates) {
    platform::SimulatedSystemAppearance appearance;
    appearance.setColorScheme(platform::ColorScheme::dark);
    QWidget root;
    ManualFrameClock clock;
    EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
    installSystemAppearance(&root, appearance);
    root.setAutoFillBackground(true);
    root.setPalette(QPalette(QColor(40, 44, 52)));
    auto* layout = new QVBoxLayout(&root);
    // Four cells: at rest, hovered, selected, and one with an empty title and the symbol name
    // "no.such.symbol"; no settings theme is applied in this test.
    layout->addWidget(new SettingsCell("At rest", "gearshape", false));
    auto* hovered = new SettingsCell("Hovered", "keyboard", false);
    layout->addWidget(hovered);
    layout->addWidget(new SettingsCell("Selected", "info.circle", true));
    layout->addWidget(new SettingsCell("", "no.such.symbol", false));
    root.resize(180, 180);
    // A HoverEnter event sent straight to the cell puts it in its hovered state without a pointer;
    // the clock run then finishes the hover change before rendering.
    QEvent enter(QEvent::HoverEnter);
    QCoreApplication::sendEvent(hovered, &enter);
    clock.runUntilIdle();
    ASSERT_TRUE(renderToPng(root, reviewImagePath("settings-cells")));
}

TEST(SettingsWindowReview, RendersTheThemeRows) {
    // Each system scheme gets its own fresh objects and its own image; the root's background
    // palette follows the scheme.
    for (auto scheme : {platform::ColorScheme::dark, platform::ColorScheme::light}) {
        const bool dark = scheme == platform::ColorScheme::dark;
        platform::SimulatedSystemAppearance appearance;
        appearance.setColorScheme(scheme);
        ThemeManager themes;
        platform::CapturingStandardOutput output;
        QWidget root;
        ManualFrameClock clock;
        EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
        installSystemAppearance(&root, appearance);
        root.setAutoFillBackground(true);
        root.setPalette(QPalette(dark ? QColor(40, 44, 52) : QColor(236, 236, 238)));
        auto* layout = new QVBoxLayout(&root);
        auto* picker = new SettingsThemePicker(themes);
        layout->addWidget(picker);
        layout->addWidget(new SettingsThemeExporter(themes, output));
        // Choosing dark moves the mark off the picker's starting card, so the image shows one
        // marked card and two unmarked ones.
        picker->choose(ThemeType::dark);
        clock.runUntilIdle();
        root.resize(480, 130);
        ASSERT_TRUE(renderToPng(root, reviewImagePath(dark ? "theme-rows-dark" : "theme-rows-light"), 3.0));
    }
}
