/*
 * Tests the model's editing operations on a model launched with both permissions. The tests cover
 * scope edits, behaviour descriptors, symbol bindings, trigger and preset changes, the remapper
 * toggle and profile import. Configuration notices are counted from SetUp onward, and
 * expectPersisted checks that the stored JSON equals the model's own configuration text after an
 * edit.
 */
#include "ModelFixture.h"

#include "Orvane/Configuration/OnboardingPreset.h"

using namespace orvane;
using orvane::testing::ModelFixture;

namespace {

class OperationsTest : public ModelFixture {
protected:
    // Launch and settle happen before subscribing, so the notices from start-up are not counted.
    void SetUp() override {
        grantPermissions();
        launchAndSettle();
        subscription = model->observedConfiguration().observe([this](const RemapConfiguration&) { ++notices; });
    }
    const RemapBehaviorConfiguration& behavior(std::size_t index) { return model->remapConfiguration().behaviors[index]; }
    // Returns the first behaviour of the given kind. If there is none, it records a failure and
    // returns a default Uuid.
    platform::Uuid idOf(RemapBehaviorKind kind) {
        for (const auto& b : model->remapConfiguration().behaviors) {
            if (b.kind() == kind) return b.id();
        }
        ADD_FAILURE() << "no behaviour of that kind";
        return {};
    }
    // The stored text is the model's configuration, so every edit was persisted.
    void expectPersisted() { EXPECT_EQ(storedJSON(), model->remapConfiguration().jsonText()); }

    int notices = 0;
    Subscription subscription;
};

}  // namespace

// Entries are trimmed, blanks are dropped and duplicates are removed in first-seen order, so the
// five inputs become two, with one notice. A list that is all blank resets the scope to allApps
// with an empty list. Shift holds is the last behaviour in the default order.
TEST_F(OperationsTest, ScopeEditsTrimDropAndDeduplicate) {
    auto id = idOf(RemapBehaviorKind::shiftHolds);
    model->setBehaviorAppScope({" com.apple.Terminal\n", "", "com.apple.Terminal", "  ", "org.Example"}, id);
    EXPECT_EQ(model->excludedBundleIdentifiersForBehavior(id),
              (std::vector<std::string>{"com.apple.Terminal", "org.Example"}));
    EXPECT_EQ(notices, 1);
    expectPersisted();

    model->setBehaviorAppScope({" ", "\n", ""}, id);
    const auto* shift = model->remapConfiguration().behaviors.back().shiftHolds();
    ASSERT_TRUE(shift);
    EXPECT_EQ(shift->appScope, (AppScope{AppScopeMode::allApps, {}}));
    expectPersisted();
}

// An include-only scope reports no exclusions, in the getter and in the descriptor alike. The
// first scope edit replaces it with an exclude scope.
TEST_F(OperationsTest, IncludeOnlyScopesShowNoExclusionsAndAreReplacedByTheFirstEdit) {
    auto id = idOf(RemapBehaviorKind::ruleGroup);
    model->editConfiguration([](RemapConfiguration& c) {
        c.behaviors[0].setAppScope(AppScope{AppScopeMode::includeOnlyListedApps, {"com.a"}});
    });
    EXPECT_TRUE(model->excludedBundleIdentifiersForBehavior(id).empty());
    EXPECT_TRUE(model->behaviorDescriptors()[0].excludedBundleIdentifiers.empty());
    model->setBehaviorAppScope({"com.b"}, id);
    EXPECT_EQ(behavior(0).appScope().mode, AppScopeMode::excludeListedApps);
}

// The stored text is removed first, so expectPersisted proves that a write happened even though
// the unknown identifier changed nothing and sent no notice. The engine's configuration generation
// still rises.
TEST_F(OperationsTest, UnknownIdentifierChangesNothingButStillPushesAndPersists) {
    auto generation = model->remapEngine().configurationGeneration();
    auto before = model->remapConfiguration();
    defaults.remove("remapConfigurationJSON");
    model->setBehaviorEnabled(platform::Uuid::random(), false);
    EXPECT_EQ(model->remapConfiguration(), before);
    EXPECT_EQ(notices, 0);
    EXPECT_GT(model->remapEngine().configurationGeneration(), generation);
    expectPersisted();
}

// A rule group's description counts its rules: one rule gives the singular "1 key remap." and zero
// gives "0 key remaps.". Display orders 0 and 10000 place the rule group before symbol holds.
TEST_F(OperationsTest, DescriptorsKeepTheirTextsAndTheBehaviourOrder) {
    model->editConfiguration([](RemapConfiguration& c) {
        auto* group = c.behaviors[0].ruleGroup();
        group->rules.resize(1);
    });
    auto descriptors = model->behaviorDescriptors();
    ASSERT_EQ(descriptors.size(), 3u);
    EXPECT_EQ(descriptors[0].title, "HJKL Navigation");
    EXPECT_EQ(descriptors[0].description, "1 key remap.");
    EXPECT_EQ(descriptors[0].iconSystemName, "square.stack.3d.up");
    EXPECT_EQ(descriptors[0].displayOrder, 0);
    EXPECT_EQ(descriptors[1].kind, RemapBehaviorKind::symbolHolds);
    EXPECT_EQ(descriptors[1].description, "Tap types letters. Hold emits symbols once.");
    EXPECT_EQ(descriptors[1].iconSystemName, "textformat");
    EXPECT_EQ(descriptors[1].displayOrder, 10000);
    EXPECT_EQ(descriptors[2].description, "Tap types lowercase. Hold types uppercase.");
    EXPECT_EQ(descriptors[2].iconSystemName, "textformat.size");
    EXPECT_FALSE(descriptors[2].isEnabled);
    EXPECT_EQ(descriptors[2].id.rawValue, behavior(2).id());

    RuleGroup empty;
    empty.name = "Empty";
    EXPECT_EQ(OrvaneAppModel::behaviorDescriptor(empty).description, "0 key remaps.");
}

// Descriptors are sorted for display only; the stored behaviour order keeps the swapped layout.
TEST_F(OperationsTest, DescriptorsSortByPriorityThenNameWithoutTouchingTheStoredOrder) {
    model->editConfiguration([](RemapConfiguration& c) {
        std::swap(c.behaviors[0], c.behaviors[2]);  // shift holds first in storage
    });
    auto descriptors = model->behaviorDescriptors();
    EXPECT_EQ(descriptors[0].kind, RemapBehaviorKind::ruleGroup);
    EXPECT_EQ(descriptors[2].kind, RemapBehaviorKind::shiftHolds);
    EXPECT_EQ(behavior(0).kind(), RemapBehaviorKind::shiftHolds);
}

// Binding A to colon changes the first of the six bindings. Resetting after another edit returns
// to the active preset's table. Applied to the shift-holds behaviour, a preset leaves the
// configuration equal but still sends one notice, and that behaviour has no preset and no
// bindings.
TEST_F(OperationsTest, SymbolOperationsActOnSymbolHoldBehavioursOnly) {
    auto symbols = idOf(RemapBehaviorKind::symbolHolds);
    auto shift = idOf(RemapBehaviorKind::shiftHolds);

    model->setSymbolBinding(symbols, hotkeykit::KeyCode::a, SymbolHoldSymbol::colon);
    auto bindings = model->symbolBindingsForBehavior(symbols);
    ASSERT_EQ(bindings.size(), 6u);
    EXPECT_EQ(bindings[0], (SymbolHoldBinding{hotkeykit::KeyCode::a, SymbolHoldSymbol::colon}));

    model->setSymbolPreset(SymbolHoldPreset::homeRowPunctuation, symbols);
    EXPECT_EQ(model->symbolPresetForBehavior(symbols), SymbolHoldPreset::homeRowPunctuation);
    auto table = defaultBindings(SymbolHoldPreset::homeRowPunctuation);
    EXPECT_EQ(model->symbolBindingsForBehavior(symbols), std::vector<SymbolHoldBinding>(table.begin(), table.end()));

    model->setSymbolBinding(symbols, hotkeykit::KeyCode::s, SymbolHoldSymbol::minus);
    model->resetSymbolBindings(symbols);
    EXPECT_EQ(model->symbolBindingsForBehavior(symbols), std::vector<SymbolHoldBinding>(table.begin(), table.end()));
    expectPersisted();

    auto before = model->remapConfiguration();
    notices = 0;
    model->setSymbolPreset(SymbolHoldPreset::homeRowBrackets, shift);
    EXPECT_EQ(model->remapConfiguration(), before);
    EXPECT_EQ(notices, 1) << "the views are told all the same";
    EXPECT_FALSE(model->symbolPresetForBehavior(shift));
    EXPECT_TRUE(model->symbolBindingsForBehavior(shift).empty());
}

// The trigger name is stored, and the engine maps it to the right Option key. An onboarding preset
// brings new behaviour identifiers but keeps the chosen trigger.
TEST_F(OperationsTest, TriggerAndPresetEditsPushAndPersist) {
    model->setTriggerKey(*PhysicalTriggerKey::fromTriggerKeyName("rightoption"));
    EXPECT_EQ(model->remapConfiguration().triggerKeyName, "rightoption");
    EXPECT_EQ(model->remapEngine().configuration().trigger.key, hotkeykit::KeyCode::rightOption);
    expectPersisted();

    auto firstId = behavior(0).id();
    model->applyOnboardingPreset(OnboardingPreset::symbolsOnly);
    EXPECT_NE(behavior(0).id(), firstId) << "a preset brings new identifiers";
    EXPECT_TRUE(behavior(1).isEnabled());
    EXPECT_EQ(model->remapConfiguration().triggerKeyName, "rightoption");
    expectPersisted();
}

// Each toggle flips the stored switch, starts or stops the engine, persists, and sends one notice,
// so two toggles give two notices.
TEST_F(OperationsTest, ToggleFlipsTheSwitchSyncsAndPersists) {
    ASSERT_TRUE(model->remapEngine().isRunning());
    model->toggleRemapper();
    EXPECT_FALSE(model->remapConfiguration().remapperEnabled);
    EXPECT_FALSE(model->remapEngine().isRunning());
    expectPersisted();
    model->toggleRemapper();
    EXPECT_TRUE(model->remapEngine().isRunning());
    expectPersisted();
    EXPECT_EQ(notices, 2);
}

// Importing the exported profile restores three behaviours and the switch that was on, so the
// engine runs again. A JSON array is rejected with OrvaneProfileTransferError, and the
// configuration is left unchanged.
TEST_F(OperationsTest, ProfileRoundTripReplacesTheConfigurationAndSyncs) {
    auto exported = model->exportProfile();
    model->setRemapperEnabled(false);
    ASSERT_FALSE(model->remapEngine().isRunning());
    auto summary = model->importProfile(exported);
    EXPECT_EQ(summary.behaviorCount, 3);
    EXPECT_TRUE(model->remapConfiguration().remapperEnabled);
    EXPECT_TRUE(model->remapEngine().isRunning());
    expectPersisted();

    auto before = model->remapConfiguration();
    EXPECT_THROW(model->importProfile("[1, 2]"), OrvaneProfileTransferError);
    EXPECT_EQ(model->remapConfiguration(), before);
}
