#pragma once

// What the tray panel shows, as pure functions of the model's state and the design tokens.

#include "ComponentKit/Color.h"
#include "ComponentKit/Font.h"
#include "ComponentKit/SpacingScale.h"
#include "ComponentKit/Tokens.h"
#include "ComponentKit/TypographyScale.h"
#include "Platform/SystemAppearance.h"
#include "UpdateKit/UpdateTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace componentkit {
struct ColorContext;
}

namespace orvane::menubar {

using componentkit::Color;

struct MenuBarTokens {
    componentkit::SpacingScale spacing = componentkit::env::spacing.defaultValue;
    componentkit::TypographyScale typography = componentkit::env::typography.defaultValue;
    double cornerRadius = componentkit::env::cornerRadius.defaultValue;

    template <typename Reader>
    static MenuBarTokens read(Reader& reader) {
        return {.spacing = reader.read(componentkit::env::spacing),
                .typography = reader.read(componentkit::env::typography),
                .cornerRadius = reader.read(componentkit::env::cornerRadius)};
    }
};

// The panel is this wide; its height follows the content.
inline constexpr double kPanelWidth = 280;
// The behaviour list scrolls beyond this height.
inline constexpr double kBehaviorListMaxHeight = 220;

struct StatusInputs {
    std::optional<std::string> conflictingRemapper;
    bool hasAccessibility = false;
    bool hasInputMonitoring = false;
    bool remapperEnabled = false;
    bool anyBehaviorEnabled = false;
    // Whether the engine really runs; "Active" is never shown while it is stopped.
    bool engineRunning = false;
    // Keyboards whose keys the engine does not see (another program holds them): never "Active".
    std::vector<std::string> keyboardsNotRemapped{};
    // Keyboards left alone by choice, each with why: never "Active" either.
    std::vector<std::string> keyboardsLeftAlone{};
    // Another program controls the input service instead of this app: which, in words.
    std::optional<std::string> controlledElsewhere{};
};

struct StatusLook {
    std::string word;
    Color color;
    // Under the status row in the secondary style: why the word is what it is, where the word
    // alone would mislead. Empty for none.
    std::string detail;
    friend bool operator==(const StatusLook&, const StatusLook&) = default;
};

// First match wins: a conflict, the two permissions, another program in control, the master
// switch, then the behaviours.
StatusLook statusLook(const StatusInputs& inputs);
// The status capsule's word and fill in a scheme: the word keeps the status colour where that
// reads on the fill, and is moved toward the scheme's text colour just enough where not.
struct StatusCapsuleColors {
    Color word;
    Color fill;
};
StatusCapsuleColors statusCapsuleColors(const StatusLook& look, const componentkit::ColorContext& colors);
// The line under the status row while another remapper runs.
std::string conflictBannerText(const std::string& remapperName);
// The line under the status row while keyboards are not remapped.
std::string notRemappedBannerText(const std::vector<std::string>& keyboards);
// Why the status says "Partial" for keyboards: the held ones in one sentence, then each one
// left alone by choice with its reason, a line each.
std::string keyboardsBannerText(const std::vector<std::string>& held, const std::vector<std::string>& leftAlone);

// Behind the panel: a menu's opaque background in the current scheme.
constexpr Color panelBackground(platform::ColorScheme scheme) {
    return scheme == platform::ColorScheme::dark ? Color::grey(0.16) : Color::grey(0.96);
}

// The "Check for Updates" row.
struct UpdateRowLook {
    std::string title;
    bool enabled = false;
    friend bool operator==(const UpdateRowLook&, const UpdateRowLook&) = default;
};
// `canCheck` is asked only once the update manager is initialised.
template <typename CanCheck>
UpdateRowLook updateRowLook(updatekit::UpdateState::Kind state, bool initialized, CanCheck&& canCheck) {
    bool checking = state == updatekit::UpdateState::Kind::checking;
    return {.title = checking ? "Checking for Updates..." : "Check for Updates\u2026",
            .enabled = !checking && initialized && canCheck()};
}

// The highlight every row shares: no animation, no pressed effect.
struct RowLook {
    double highlightOpacity = 0;  // of the primary colour
    double highlightRadius = 0;
    double paddingH = 0;  // inside the highlight
    double paddingV = 0;
    double insetH = 0;  // the highlight's distance from the panel's edges
    double spacing = 0;
    double iconWidth = 16;
    componentkit::Font iconFont;
    componentkit::Font titleFont;
    componentkit::Font hintFont;
    Color hintColor;  // of the shortcut at a row's end
    double opacity = 1;
    bool acceptsInput = true;
    friend bool operator==(const RowLook&, const RowLook&) = default;
};
RowLook rowLook(const MenuBarTokens& tokens, bool hovered, bool enabled);

struct UpdateCardLook {
    std::string title;
    std::string subtitle;
    componentkit::Font titleFont;
    componentkit::Font subtitleFont;
    componentkit::Font symbolFont;
    Color gradientStart;  // top leading
    Color gradientEnd;    // bottom trailing
    double cornerRadius = 0;
    double paddingH = 0;
    double paddingV = 0;
    double insetH = 0;
    double insetV = 0;
    friend bool operator==(const UpdateCardLook&, const UpdateCardLook&) = default;
};
UpdateCardLook updateCardLook(const MenuBarTokens& tokens, const std::string& version, bool critical, bool hovered);

}  // namespace orvane::menubar
