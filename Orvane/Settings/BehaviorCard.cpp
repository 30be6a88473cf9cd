/*
 * Builds and refreshes one behaviour's settings card from a BehaviorCardContent. rebuild makes a
 * SettingsGroup of rows whose widgets read and write through lambdas capturing this, so they reach
 * content_ at call time. Because of that, swapping content_ is enough to hand them new actions.
 * setContent compares shapes: a different shape deletes and rebuilds the whole group, while the
 * same shape only refreshes the switch and the preset selector.
 */
#include "Orvane/Settings/BehaviorCard.h"

#include "ComponentKit/Buttons/Button.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Forms/ControlToggle.h"
#include "ComponentKit/Forms/FormSupport.h"
#include "ComponentKit/Tokens.h"
#include "SettingsKitUI/SettingsDivider.h"
#include "SettingsKitUI/SettingsGroup.h"
#include "SettingsKitUI/SettingsMenuSelector.h"
#include "SettingsKitUI/SettingsRow.h"
#include "SettingsKitUI/SettingsValueLabel.h"

#include <QBoxLayout>

namespace orvane::settings {

using namespace componentkit;
using settingskitui::SettingsDivider;
using settingskitui::SettingsGroup;
using settingskitui::SettingsMenuSelector;
using settingskitui::SettingsRow;
using settingskitui::SettingsValueLabel;

std::string scopeSummary(const std::vector<std::string>& excludedBundleIdentifiers) {
    // Example: three identifiers give "3 Excluded". Only size() is read, so duplicates are
    // counted.
    if (excludedBundleIdentifiers.empty()) return "All Apps";
    return std::to_string(excludedBundleIdentifiers.size()) + " Excluded";
}

std::string symbolPresetLabel(const std::string& rawValue) {
    auto preset = fromRawValue<SymbolHoldPreset>(rawValue);
    // A raw value that names no preset yields an empty label.
    if (!preset) return "";
    switch (*preset) {
        case SymbolHoldPreset::homeRowBrackets: return "Brackets + Braces";
        case SymbolHoldPreset::homeRowAnglesAndQuotes: return "Angles + Quotes";
        case SymbolHoldPreset::homeRowPunctuation: return "Punctuation";
    }
    return "";
}

namespace {

// The shape of a card: what decides which widgets it has and the texts they were made with.
bool sameShape(const BehaviorCardContent& a, const BehaviorCardContent& b) {
    // This mirrors showsPreset: the Preset row exists only with both a preset and a setter, so
    // losing either changes the shape.
    auto presetShown = [](const BehaviorCardContent& c) { return c.symbolPreset && c.onSetSymbolPreset; };
    // Texts are compared because rebuild bakes them into labels. Callbacks are compared only by
    // presence, since the widgets reach them through content_ anyway. isEnabled is left out
    // because the switch reads it live.
    return a.name == b.name && a.description == b.description && a.scopeSummary == b.scopeSummary &&
           a.scopeDescription == b.scopeDescription && bool(a.onClearExclusions) == bool(b.onClearExclusions) &&
           presetShown(a) == presetShown(b);
}

// The button is returned unparented and styled secondary through its environment scope; the layout
// it is added to takes it in.
Button* secondaryButton(const char* title) {
    auto* button = new Button(title);
    EnvScope::on(button).append(writes::buttonStyle(ComponentButtonStyle::secondary));
    return button;
}

}  // namespace

BehaviorCard::BehaviorCard(BehaviorCardContent content, QWidget* parent) : QWidget(parent), content_(std::move(content)) {
    auto* layout = new QVBoxLayout(this);
    // The layout is made once here; rebuild replaces only the group inside it.
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void BehaviorCard::setContent(BehaviorCardContent content) {
    // The shape must be judged before content_ is replaced; afterwards both sides would be the new
    // content.
    bool same = sameShape(content_, content);
    content_ = std::move(content);
    if (!same) return rebuild();
    // The widgets call through content_, so new actions are in place; show the values again.
    toggle_->refresh();
    if (preset_) preset_->refresh();
}

void BehaviorCard::rebuild() {
    // Deleting the group takes its row widgets with it. On the first call group_ is null, which
    // delete accepts.
    delete group_;
    rowTitles_.clear();
    const auto spacing = Environment::read(this, env::spacing);

    // The binding goes through content_.isEnabled when used, so a later setContent with a new
    // binding takes effect on the same switch.
    toggle_ = new ControlToggle(Binding<bool>([this] { return content_.isEnabled.get(); },
                                              [this](const bool& on) { content_.isEnabled.set(on); }));
    toggle_->setAccessibleName(QString::fromStdString(content_.name));
    std::vector<QWidget*> rows;
    rows.push_back(new SettingsRow("Enabled", QString::fromStdString(content_.description), Qt::Horizontal, toggle_));
    rowTitles_.push_back("Enabled");
    rows.push_back(new SettingsDivider);

    auto* scope = new QWidget;
    auto* scopeLayout = new QHBoxLayout(scope);
    scopeLayout->setContentsMargins(0, 0, 0, 0);
    scopeLayout->setSpacing(layoutPoints(spacing.sm));
    summary_ = new SettingsValueLabel(content_.scopeSummary);
    selectApps_ = secondaryButton("Select Apps");
    // Every card has one: a screen reader tells them apart by the behaviour.
    selectApps_->setAccessibleName(QString::fromStdString("Select Apps for " + content_.name));
    // The callback is checked on click, not at build time, since setContent can replace it without
    // a rebuild.
    connect(selectApps_, &QAbstractButton::clicked, this, [this] {
        if (content_.onSelectApps) content_.onSelectApps();
    });
    scopeLayout->addWidget(summary_, 0, Qt::AlignVCenter);
    scopeLayout->addWidget(selectApps_, 0, Qt::AlignVCenter);
    // Reset here because the old Clear went with the old group; it stays null when there is no
    // clear action.
    clear_ = nullptr;
    if (content_.onClearExclusions) {
        clear_ = secondaryButton("Clear");
        clear_->setAccessibleName(QString::fromStdString("Clear the App Exclusions of " + content_.name));
        connect(clear_, &QAbstractButton::clicked, this, [this] {
            if (content_.onClearExclusions) content_.onClearExclusions();
        });
        scopeLayout->addWidget(clear_, 0, Qt::AlignVCenter);
    }
    rows.push_back(new SettingsRow("App Exclusions", QString::fromStdString(content_.scopeDescription), Qt::Horizontal, scope));
    rowTitles_.push_back("App Exclusions");

    // Reset for the same reason as clear_, so presetSelector() reports null when the row is
    // absent.
    preset_ = nullptr;
    if (showsPreset()) {
        std::vector<std::string> options;
        for (auto preset : allCases<SymbolHoldPreset>()) options.emplace_back(rawValue(preset));
        // The options are raw values, and the last argument maps each one to its label for
        // display.
        preset_ = new SettingsMenuSelector(
            Binding<std::string>([this] { return content_.symbolPreset ? std::string(rawValue(*content_.symbolPreset)) : ""; },
                                 [this](const std::string& raw) {
                                     if (content_.onSetSymbolPreset) content_.onSetSymbolPreset(raw);
                                 }),
            options, std::nullopt, [](const std::string& raw) { return symbolPresetLabel(raw); });
        rows.push_back(new SettingsDivider);
        rows.push_back(new SettingsRow("Preset", QString(kPresetSubtitle), Qt::Horizontal, preset_));
        rowTitles_.push_back("Preset");
    }

    // The rows vector is in the same order as rowTitles_, so rowTitles() lists the rows top to
    // bottom.
    group_ = new SettingsGroup(QString::fromStdString(content_.name), std::nullopt, rows);
    layout()->addWidget(group_);
    // Shown with the card: a widget added to a card already on screen stays hidden otherwise.
    group_->show();
}

}  // namespace orvane::settings
