#pragma once

// The preset page: the three starter presets as a column of cards, one always marked as
// chosen. Pressing a card writes its preset into the flow's binding and does nothing else.

#include "ComponentKit/Binding.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/SpacingScale.h"
#include "ComponentKit/TypographyScale.h"
#include "Orvane/Configuration/OnboardingPreset.h"

#include "ComponentKit/Accessibility/AccessibleControl.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace componentkit {
class FocusRing;
}

namespace orvane::onboarding {

struct PresetCardTexts {
    OnboardingPreset preset;
    std::string title;
    std::string description;
};
// In the order of the presets' cases.
const std::vector<PresetCardTexts>& presetCards();

inline constexpr const char* kPresetHeading = "Pick a starter preset";
inline constexpr const char* kPresetSubheading = "You can edit every rule later in Settings.";
inline constexpr const char* kRecommendedBadge = "Recommended";
// The badge belongs to this preset, wherever it is and whichever card is chosen.
inline constexpr OnboardingPreset kRecommendedPreset = OnboardingPreset::orvaneHJKLPlusSymbols;

struct PresetBadgeLook {
    componentkit::TextLook label;
    double paddingH = 0;
    double paddingV = 0;
    componentkit::Color fill;
    componentkit::StrokeLook stroke;
    friend bool operator==(const PresetBadgeLook&, const PresetBadgeLook&) = default;
};

struct PresetCardLook {
    componentkit::ShapeLook background;
    std::string symbol;
    componentkit::Color symbolColor;
    double symbolWidth = 0;
    double padding = 0;
    double spacing = 0;       // between the symbol and the texts
    double titleSpacing = 0;  // between the title and the badge
    double lineSpacing = 0;   // between the title row and the description
    componentkit::TextLook title;
    componentkit::TextLook description;
    std::optional<PresetBadgeLook> badge;
    friend bool operator==(const PresetCardLook&, const PresetCardLook&) = default;
};

struct PresetCardTokens {
    componentkit::SpacingScale spacing;
    componentkit::TypographyScale typography;
    double cornerRadius = 10;
    double borderWidth = 0.8;
};

PresetCardLook presetCardLook(const PresetCardTokens& tokens, const PresetCardTexts& card, bool isSelected);

// The whole card is the button: a press anywhere on it, the empty room right of the texts
// included, chooses its preset.
// From the keyboard Space or Enter chooses it; screen readers see a radio button, checked while
// its preset is the chosen one.
class PresetCard final : public QAbstractButton, public componentkit::AccessibleControl {
    Q_OBJECT

public:
    PresetCard(PresetCardTexts texts, QWidget* parent);

    OnboardingPreset preset() const { return texts_.preset; }
    bool isSelected() const { return selected_; }
    // Chosen, it is the group's one Tab stop; the others are reached with the arrows.
    void setSelected(bool selected);
    // The arrows choose the previous (-1) or next (+1) card of the group, as in radio buttons.
    void setArrowHandler(std::function<void(int)> handler) { arrow_ = std::move(handler); }
    PresetCardLook look() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessible::Role accessibleRole() override { return QAccessible::RadioButton; }
    void addAccessibleStates(QAccessible::State& state) override;
    QStringList accessibleActionNames() override { return {QAccessibleActionInterface::pressAction()}; }
    void doAccessibleAction(const QString&) override { click(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The card's rounded shape, not its bounding box, takes the press.
    bool hitButton(const QPoint& position) const override;

private:
    PresetCardTokens tokens() const;

    PresetCardTexts texts_;
    bool selected_ = false;
    std::function<void(int)> arrow_;
    mutable componentkit::EnvReader env_{this};
    componentkit::FocusRing* ring_;
};

class PresetOnboardingStepView final : public QWidget {
    Q_OBJECT

public:
    PresetOnboardingStepView(componentkit::Binding<OnboardingPreset> selectedPreset, QWidget* parent);

    // Reads the binding again and marks the chosen card.
    void refresh();
    const std::vector<PresetCard*>& cards() const { return cards_; }
    QWidget* cardPanel() const { return panel_; }

private:
    componentkit::Binding<OnboardingPreset> selectedPreset_;
    std::vector<PresetCard*> cards_;
    QWidget* panel_ = nullptr;
};

}  // namespace orvane::onboarding
