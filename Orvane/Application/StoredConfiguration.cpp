/*
 * Free helpers with no state of their own: decoding the stored configuration text, looking for
 * another keyboard remapper among running applications and processes, and matching or ordering
 * behaviours. conflictingRemapperName asks the workspace again on every call.
 */
#include "Orvane/Application/StoredConfiguration.h"

#include "Orvane/Engine/RemapBehaviorProcessor.h"
#include "Platform/Text.h"

#include <algorithm>
#include <exception>

namespace orvane {

std::optional<RemapConfiguration> decodeStoredConfiguration(std::string_view text) {
    // Checked before parsing, so empty or non-UTF-8 text gives nothing without reaching the
    // parser.
    if (text.empty() || !platform::text::isValidUtf8(text)) return std::nullopt;
    try {
        // Any std::exception from parsing, decoding or normalising becomes nothing.
        return RemapConfiguration::decode(platform::json::parse(text)).normalized();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

// Remappers of this desktop that grab the keyboards, by their program: the program itself or
// a release build named after it ("kanata_linux_x64", "kmonad-0.4.2-linux").
struct GrabbingRemapper {
    std::string_view program;
    std::string_view name;
};
// Each entry pairs the lowercase program prefix matched against process names with the name that
// is returned for it.
constexpr GrabbingRemapper kGrabbingRemappers[] = {
    {"keyd", "keyd"}, {"kanata", "kanata"}, {"kmonad", "KMonad"}, {"xremap", "xremap"}};

bool startsProgram(std::string_view candidate, std::string_view program) {
    if (!candidate.starts_with(program)) return false;
    if (candidate.size() == program.size()) return true;
    char next = candidate[program.size()];
    // For example, "kanata_linux_x64" matches "kanata" because '_' follows the prefix, but
    // "keydown" does not match "keyd" because 'd' follows it.
    return next == '-' || next == '_' || next == '.';
}

}  // namespace

std::optional<std::string> conflictingRemapperName(const platform::Workspace& workspace) {
    static constexpr std::string_view kName = "Karabiner";
    // Identifiers and names are lowercased too, so every comparison ignores ASCII case and matches
    // a substring anywhere.
    const std::string lowercaseName = platform::text::lowercased(kName);
    for (const auto& app : workspace.runningApplications()) {
        std::string identifier = platform::text::lowercased(app.bundleIdentifier);
        std::string name = platform::text::lowercased(app.localizedName);
        if (identifier.find("pqrs") != std::string::npos || identifier.find(lowercaseName) != std::string::npos ||
            name.find(lowercaseName) != std::string::npos) {
            return std::string(kName);
        }
    }
    // Applications are checked before processes, so the fixed name wins when both kinds are
    // running. Among processes, the first one in the workspace's order that matches any table
    // entry decides.
    for (const auto& program : workspace.runningProgramNames()) {
        std::string lowercaseProgram = platform::text::lowercased(program);
        for (const auto& remapper : kGrabbingRemappers) {
            if (startsProgram(lowercaseProgram, remapper.program)) return std::string(remapper.name);
        }
    }
    return std::nullopt;
}

bool behaviorHasID(const RemapBehaviorConfiguration& behavior, const platform::Uuid& id) { return behavior.id() == id; }

std::vector<RemapBehaviorConfiguration> sortedBehaviors(const std::vector<RemapBehaviorConfiguration>& behaviors) {
    std::vector<RemapBehaviorConfiguration> sorted = behaviors;
    // A stable sort keeps behaviours that compare equal under behaviorOrder in their input order.
    std::stable_sort(sorted.begin(), sorted.end(), behaviorOrder);
    return sorted;
}

}  // namespace orvane
