// The configuration operations the screens call, and the behaviour summaries they show.
#include "Orvane/Application/OrvaneAppModel.h"

#include "Orvane/Application/StoredConfiguration.h"
#include "Platform/Text.h"

namespace orvane {

namespace {

// For example, 1 gives "1 key remap.", 0 gives "0 key remaps." and 3 gives "3 key remaps.".
std::string ruleCountDescription(std::size_t count) {
    return count == 1 ? "1 key remap." : std::to_string(count) + " key remaps.";
}

// Only an exclude-list scope has exclusions. An include-only list reports none, so a screen built
// on exclusions shows that scope as empty.
std::vector<std::string> exclusions(const AppScope& scope) {
    switch (scope.mode) {
        case AppScopeMode::excludeListedApps: return scope.bundleIdentifiers;
        case AppScopeMode::allApps:
        case AppScopeMode::includeOnlyListedApps: return {};
    }
    return {};
}

}  // namespace

// Built from the behaviour alone, so it is static. displayOrder is the behaviour's priority, and
// the description and icon depend on its kind.
RemapBehaviorDescriptor OrvaneAppModel::behaviorDescriptor(const RemapBehaviorConfiguration& behavior) {
    RemapBehaviorDescriptor descriptor;
    descriptor.id = behavior.behaviorID();
    descriptor.kind = behavior.kind();
    descriptor.title = behavior.name();
    descriptor.isEnabled = behavior.isEnabled();
    descriptor.excludedBundleIdentifiers = exclusions(behavior.appScope());
    descriptor.displayOrder = behavior.priority();
    switch (behavior.kind()) {
        case RemapBehaviorKind::ruleGroup:
            descriptor.description = ruleCountDescription(behavior.ruleGroup()->rules.size());
            descriptor.iconSystemName = "square.stack.3d.up";
            break;
        case RemapBehaviorKind::symbolHolds:
            descriptor.description = "Tap types letters. Hold emits symbols once.";
            descriptor.iconSystemName = "textformat";
            break;
        case RemapBehaviorKind::shiftHolds:
            descriptor.description = "Tap types lowercase. Hold types uppercase.";
            descriptor.iconSystemName = "textformat.size";
            break;
    }
    return descriptor;
}

std::vector<RemapBehaviorDescriptor> OrvaneAppModel::behaviorDescriptors() const {
    std::vector<RemapBehaviorDescriptor> descriptors;
    // The summaries follow sortedBehaviors, whereas behaviorIndex searches in stored order.
    for (const auto& behavior : sortedBehaviors(remapConfiguration().behaviors)) {
        descriptors.push_back(behaviorDescriptor(behavior));
    }
    return descriptors;
}

// A linear scan that returns the first behaviour whose identifier matches. Later duplicates are
// never reached.
std::optional<std::size_t> OrvaneAppModel::behaviorIndex(const platform::Uuid& id) const {
    const auto& behaviors = remapConfiguration().behaviors;
    for (std::size_t i = 0; i < behaviors.size(); ++i) {
        if (behaviorHasID(behaviors[i], id)) return i;
    }
    return std::nullopt;
}

const RemapBehaviorConfiguration* OrvaneAppModel::findBehavior(const platform::Uuid& id) const {
    auto index = behaviorIndex(id);
    // The pointer points into the value held by `configuration_`, so it should not be kept across
    // a configuration edit.
    return index ? &remapConfiguration().behaviors[*index] : nullptr;
}

void OrvaneAppModel::pushAndPersist() {
    applyConfigurationToEngine();
    persistConfiguration();
}

void OrvaneAppModel::editBehavior(const platform::Uuid& id,
                                  const std::function<void(RemapBehaviorConfiguration&)>& edit) {
    // An unknown identifier edits nothing and announces nothing, but the configuration is still
    // pushed and persisted.
    if (auto index = behaviorIndex(id)) {
        // The lambda captures `index` and `edit` by reference, which is sound only because mutate
        // runs it before returning.
        editConfiguration([&](RemapConfiguration& c) { edit(c.behaviors[*index]); });
    }
    pushAndPersist();
}

void OrvaneAppModel::setTriggerKey(const PhysicalTriggerKey& trigger) {
    // The configuration stores the key's name as text, not its code.
    editConfiguration([&](RemapConfiguration& c) { c.triggerKeyName = std::string(hotkeykit::name(trigger.key)); });
    pushAndPersist();
}

void OrvaneAppModel::applyOnboardingPreset(OnboardingPreset preset) {
    // Every existing behaviour is replaced by the preset's list.
    editConfiguration([&](RemapConfiguration& c) { c.behaviors = presetBehaviors(preset); });
    pushAndPersist();
}

void OrvaneAppModel::setBehaviorEnabled(const platform::Uuid& id, bool isEnabled) {
    editBehavior(id, [&](RemapBehaviorConfiguration& b) { b.setEnabled(isEnabled); });
}

std::vector<std::string> OrvaneAppModel::excludedBundleIdentifiersForBehavior(const platform::Uuid& id) const {
    const auto* behavior = findBehavior(id);
    return behavior ? exclusions(behavior->appScope()) : std::vector<std::string>{};
}

void OrvaneAppModel::setBehaviorAppScope(const std::vector<std::string>& bundleIdentifiers, const platform::Uuid& id) {
    // Identifiers are trimmed and empty ones dropped, so [" com.a ", "", "  "] keeps only "com.a".
    // When none remain, the behaviour gets a default-constructed scope instead of an exclude list.
    std::vector<std::string> texts;
    for (const auto& identifier : bundleIdentifiers) {
        auto trimmed = platform::text::trimmingWhitespaceAndNewlines(identifier);
        if (!trimmed.empty()) texts.push_back(std::move(trimmed));
    }
    AppScope scope;
    if (!texts.empty()) scope = AppScope{AppScopeMode::excludeListedApps, AppScope::normalizedBundleIdentifiers(texts)};
    editBehavior(id, [&](RemapBehaviorConfiguration& b) { b.setAppScope(scope); });
}

std::optional<SymbolHoldPreset> OrvaneAppModel::symbolPresetForBehavior(const platform::Uuid& id) const {
    const auto* behavior = findBehavior(id);
    if (!behavior || !behavior->symbolHolds()) return std::nullopt;
    return behavior->symbolHolds()->preset;
}

std::vector<SymbolHoldBinding> OrvaneAppModel::symbolBindingsForBehavior(const platform::Uuid& id) const {
    const auto* behavior = findBehavior(id);
    if (!behavior || !behavior->symbolHolds()) return {};
    return behavior->symbolHolds()->bindings;
}

void OrvaneAppModel::setSymbolPreset(SymbolHoldPreset preset, const platform::Uuid& id) {
    editBehavior(id, [&](RemapBehaviorConfiguration& b) {
        // A behaviour that is not a symbol-hold behaviour is left unchanged, though the
        // configuration is still pushed and persisted.
        if (auto* symbols = b.symbolHolds()) {
            symbols->preset = preset;
            auto table = defaultBindings(preset);
            symbols->bindings.assign(table.begin(), table.end());
        }
    });
}

void OrvaneAppModel::setSymbolBinding(const platform::Uuid& id, hotkeykit::KeyCode source, SymbolHoldSymbol symbol) {
    editBehavior(id, [&](RemapBehaviorConfiguration& b) {
        auto* symbols = b.symbolHolds();
        if (!symbols) return;
        // A copy is edited: every binding whose source has the same raw key code takes the new
        // symbol. The result is then normalized against the behaviour's preset before it replaces
        // the bindings. A source with no binding changes nothing before normalization.
        auto bindings = symbols->bindings;
        for (auto& binding : bindings) {
            if (hotkeykit::rawValue(binding.source) == hotkeykit::rawValue(source)) binding.symbol = symbol;
        }
        symbols->bindings = SymbolHoldBehaviorConfiguration::normalizedBindings(bindings, symbols->preset);
    });
}

void OrvaneAppModel::resetSymbolBindings(const platform::Uuid& id) {
    editBehavior(id, [&](RemapBehaviorConfiguration& b) {
        if (auto* symbols = b.symbolHolds()) {
            // The preset is kept and only its default table is restored.
            auto table = defaultBindings(symbols->preset);
            symbols->bindings.assign(table.begin(), table.end());
        }
    });
}

void OrvaneAppModel::toggleRemapper() {
    // Uses the same edit, sync, persist order as setRemapperEnabled, but flips the stored flag
    // instead of setting it.
    editConfiguration([](RemapConfiguration& c) { c.remapperEnabled = !c.remapperEnabled; });
    syncEngineState();
    persistConfiguration();
}

}  // namespace orvane
