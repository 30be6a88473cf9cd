#include "Orvane/MenuBar/MenuBarLooks.h"

#include "ComponentKit/ColorUtilities.h"
#include "ComponentKit/Painting.h"

namespace orvane::menubar {

using componentkit::Font;
using componentkit::FontWeight;

namespace {

// A grey "Paused" also means "switched off": this says it is not that.
constexpr const char* kEngineFailedDetail = "Switched on, but Orvane could not start reading the keyboard.";

}  // namespace

StatusLook statusLook(const StatusInputs& in) {
    const Color orange = Color::systemOrange();
    const Color secondary = Color::secondary();
    if (in.conflictingRemapper) return {"Paused", orange};
    if (!in.hasAccessibility) return {"Needs Access", orange};
    if (!in.hasInputMonitoring) return {"Needs Input", orange};
    if (in.controlledElsewhere) return {"Paused", orange, *in.controlledElsewhere};
    if (!in.remapperEnabled) return {"Paused", secondary};
    // Everything says go, yet the engine stopped itself (its tap failed): not working.
    if (!in.engineRunning) return {"Paused", secondary, kEngineFailedDetail};
    // A keyboard another program holds types unremapped: working in part only.
    if (!in.keyboardsNotRemapped.empty() || !in.keyboardsLeftAlone.empty()) return {"Partial", secondary};
    if (in.anyBehaviorEnabled) return {"Active", Color::systemGreen()};
    return {"Partial", secondary};
}

StatusCapsuleColors statusCapsuleColors(const StatusLook& look, const componentkit::ColorContext& colors) {
    const Color fill = look.color.opacity(0.14);
    return {componentkit::legibleText(look.color, fill, colors), fill};
}

std::string conflictBannerText(const std::string& remapperName) { return remapperName + " is running, so Orvane is paused."; }

std::string notRemappedBannerText(const std::vector<std::string>& keyboards) {
    std::string names;
    for (std::size_t i = 0; i < keyboards.size(); ++i) {
        if (i > 0) names += i + 1 == keyboards.size() ? " and " : ", ";
        names += keyboards[i];
    }
    return "Another program holds " + names + ", so " + (keyboards.size() == 1 ? "its" : "their") +
           " keys are not remapped.";
}

std::string keyboardsBannerText(const std::vector<std::string>& held, const std::vector<std::string>& leftAlone) {
    std::string text = held.empty() ? std::string() : notRemappedBannerText(held);
    for (const auto& description : leftAlone) {
        if (!text.empty()) text += '\n';
        text += description + ".";
    }
    return text;
}

RowLook rowLook(const MenuBarTokens& t, bool hovered, bool enabled) {
    return {
        // A disabled row takes no input, so the pointer over it promises nothing.
        .highlightOpacity = hovered && enabled ? 0.07 : 0,
        .highlightRadius = t.cornerRadius * 0.6,
        .paddingH = t.spacing.md,
        .paddingV = t.spacing.xs + 2,
        .insetH = t.spacing.xs,
        .spacing = t.spacing.sm,
        .iconWidth = 16,
        .iconFont = Font::system(t.typography.microSize, FontWeight::regular),
        .titleFont = Font::system(t.typography.bodySize, FontWeight::regular),
        .hintFont = Font::system(t.typography.captionSize, FontWeight::regular),
        .hintColor = Color::secondary(),
        .opacity = enabled ? 1.0 : 0.45,
        .acceptsInput = enabled,
    };
}

UpdateCardLook updateCardLook(const MenuBarTokens& t, const std::string& version, bool critical, bool hovered) {
    // White text on it reads at 4.5:1 from end to end: opaque, each end darkened as much as that
    // takes, and a little more under the pointer.
    const auto end = [hovered](const Color& tint) {
        const Color legible = componentkit::legibleFill(tint, Color::white(), {});
        return hovered ? componentkit::mix(legible, Color::black(), 0.1) : legible;
    };
    return {
        .title = critical ? "Critical Update Available" : "Update Available",
        .subtitle = "Orvane " + version + " is ready to install",
        .titleFont = Font::system(t.typography.bodySize, FontWeight::semibold),
        .subtitleFont = Font::system(t.typography.captionSize, FontWeight::regular),
        .symbolFont = Font::system(t.typography.bodySize + 2, FontWeight::regular),
        .gradientStart = end(Color::systemOrange()),
        .gradientEnd = end(Color::systemRed()),
        .cornerRadius = t.cornerRadius,
        .paddingH = t.spacing.md,
        .paddingV = t.spacing.sm,
        .insetH = t.spacing.xs,
        .insetV = t.spacing.nano,
    };
}

}  // namespace orvane::menubar
