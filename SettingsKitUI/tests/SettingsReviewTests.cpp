/*
 * Renders a sample settings page to PNG files in the dark and light schemes so the rows can be
 * looked at, and renders the open menu of its selector separately. fillPage lays out two
 * SettingsGroups holding a toggle, selectors, steppers, a value label and status badges, and
 * returns the hold-mode selector. For each scheme the test puts a simulated system appearance and
 * the standard app theme on the root before building the page. It then renders the page, checks
 * the file loads, and renders the selector's menu.
 */
#include "ComponentKit/AppTheme.h"
#include "ComponentKit/AppearanceBridge.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Forms/ControlToggle.h"
#include "ComponentKit/RenderToPng.h"
#include "ComponentKit/Tokens.h"
#include "Platform/SystemAppearance.h"
#include "SettingsKitUI/SettingsDivider.h"
#include "SettingsKitUI/SettingsGroup.h"
#include "SettingsKitUI/SettingsInlineStepper.h"
#include "SettingsKitUI/SettingsMenuSelector.h"
#include "SettingsKitUI/SettingsRow.h"
#include "SettingsKitUI/SettingsStatusBadge.h"
#include "SettingsKitUI/SettingsValueLabel.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <QVBoxLayout>

using namespace componentkit;
using namespace settingskitui;

namespace {

// Any mode other than the two named ones, "both" included, falls through to the last title.
std::string holdTitle(const std::string& mode) {
    if (mode == "layer") return "Layer only";
    if (mode == "modifiers") return "Modifiers only";
    return "Layer and modifiers";
}

// The third mode has no subtitle, so the menu shows an entry without one beside two that have it.
std::optional<std::string> holdSubtitle(const std::string& mode) {
    if (mode == "layer") return "Rules act while the trigger is held";
    if (mode == "modifiers") return "Sends Control, Option and Command";
    return std::nullopt;
}

// A settings tab made of every row kind, for looking at.
SettingsMenuSelector* fillPage(QWidget& root) {
    auto* layout = new QVBoxLayout(&root);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(20);
    // Kept in a variable so that the caller can render this selector's menu.
    auto* selector = new SettingsMenuSelector(Binding<std::string>::stored("both"), {"layer", "modifiers", "both"},
                                              std::nullopt, holdTitle, holdSubtitle);
    layout->addWidget(new SettingsGroup(
        QStringLiteral("General"), QStringLiteral("Changes apply at once."),
        {new SettingsRow(QStringLiteral("Enable Orvane"), std::nullopt, Qt::Horizontal,
                         new ControlToggle(Binding<bool>::stored(true))),
         new SettingsDivider,
         new SettingsRow(QStringLiteral("Hold mode"), QStringLiteral("What holding the trigger does"), Qt::Horizontal,
                         selector),
         new SettingsDivider,
         new SettingsRow(QStringLiteral("Tap threshold"), QStringLiteral("Milliseconds"), Qt::Horizontal,
                         new SettingsInlineStepper(Binding<int>::stored(200), 100, 350, 10, 42)),
         new SettingsDivider,
         new SettingsRow(QStringLiteral("Delay"), std::nullopt, Qt::Horizontal,
                         new SettingsInlineStepper(Binding<int>::stored(100), 100, 2000, 50, 64,
                                                   [](int v) { return std::to_string(v) + " ms"; })),
         new SettingsDivider,
         new SettingsRow(QStringLiteral("Scope"), std::nullopt, Qt::Horizontal,
                         new SettingsValueLabel("All apps except 3"))}));
    layout->addWidget(new SettingsGroup(
        QStringLiteral("Permissions"), std::nullopt,
        {new SettingsRow(QStringLiteral("Accessibility"), QStringLiteral("Posts the remapped keys"), Qt::Horizontal,
                         new SettingsStatusBadge("Granted", SemanticPalette::successGreen())),
         new SettingsRow(QStringLiteral("Conflicts"), std::nullopt, Qt::Horizontal,
                         new SettingsStatusBadge("Karabiner Detected", Color::systemOrange())),
         new SettingsRow(QStringLiteral("Fixed-width selector"), std::nullopt, Qt::Horizontal,
                         new SettingsMenuSelector(Binding<std::string>::stored("both"), {"both"}, 120.0, holdTitle))}));
    // The stretch keeps the groups at the top of the 520 by 560 root instead of spreading them.
    layout->addStretch(1);
    return selector;
}

}  // namespace

TEST(SettingsRows, RenderForReviewInBothSchemes) {
    for (auto scheme : {platform::ColorScheme::dark, platform::ColorScheme::light}) {
        const bool dark = scheme == platform::ColorScheme::dark;
        platform::SimulatedSystemAppearance appearance;
        appearance.setColorScheme(scheme);
        QWidget root;
        // Appearance and theme are set on the root before fillPage adds the controls beneath it.
        installSystemAppearance(&root, appearance);
        EnvScope::on(&root).append(writes::appTheme(AppTheme::standard()));
        root.setAutoFillBackground(true);
        // A plain background for each scheme, painted because autoFillBackground is on.
        root.setPalette(QPalette(dark ? QColor(30, 30, 34) : QColor(236, 236, 238)));
        SettingsMenuSelector* selector = fillPage(root);
        root.resize(520, 560);
        const QString page = reviewImagePath(dark ? "settings-rows-dark" : "settings-rows-light");
        ASSERT_TRUE(renderToPng(root, page));
        // Reading the file back checks that a loadable image was written.
        EXPECT_FALSE(QImage(page).isNull());

        QMenu* menu = selector->menu();
        // The menu is never shown, so adjustSize gives it its hinted size before rendering.
        menu->adjustSize();
        const QString open = reviewImagePath(dark ? "settings-menu-dark" : "settings-menu-light");
        ASSERT_TRUE(renderToPng(*menu, open));
    }
}
