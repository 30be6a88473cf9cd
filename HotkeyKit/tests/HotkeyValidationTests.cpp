/*
 * Tests StandardHotkeyValidator, which runs a list of ValidationRule objects against a Hotkey and
 * collects the issue each rule reports. The first test checks the standard rules against a table
 * of hotkeys, comparing the exact issue list and that isValid holds only when that list is empty.
 * The second builds a validator from custom rules to show that every rule runs even after one
 * fails, and that issues come back in rule order.
 */
#include "HotkeyKit/HotkeyValidation.h"

#include <gtest/gtest.h>

using namespace hotkeykit;

TEST(HotkeyValidation, StandardRulesTable) {
    const auto validator = StandardHotkeyValidator::standard();
    // The modifier suggested for a key that needs one is command.
    const auto missing = ValidationIssue::missingModifiers(ModifierSet::command);
    auto both = [](const char* name) {
        return ValidationIssue::invalidCombination(std::string("Cannot use ") + name + " as both key and modifier");
    };
    struct Case {
        Hotkey hotkey;
        std::vector<ValidationIssue> issues;
    };
    // Stand-alone keys pass bare; a modifier key fails only when its own modifier is also held,
    // with right-hand keys counted as their modifier; shift and caps lock need a modifier like
    // letters do; and the fn key with the fn modifier passes.
    const Case cases[] = {
        {Hotkey(KeyCode::k, ModifierSet::empty), {missing}},
        {Hotkey(KeyCode::escape, ModifierSet::empty), {}},
        {Hotkey(KeyCode::f13, ModifierSet::empty), {}},
        {Hotkey(KeyCode::deleteKey, ModifierSet::empty), {}},
        {Hotkey(KeyCode::forwardDelete, ModifierSet::empty), {}},
        {Hotkey(KeyCode::mute, ModifierSet::empty), {}},
        {Hotkey(KeyCode::function, ModifierSet::empty), {}},
        {Hotkey(KeyCode::command, ModifierSet::command), {both("Command")}},
        {Hotkey(KeyCode::command, ModifierSet::shift), {}},
        {Hotkey(KeyCode::rightShift, ModifierSet::shift), {both("Shift")}},
        {Hotkey(KeyCode::rightOption, ModifierSet::optionShift), {both("Option")}},
        {Hotkey(KeyCode::control, ModifierSet({ModifierSet::control})), {both("Control")}},
        {Hotkey(KeyCode::shift, ModifierSet::empty), {missing}},
        {Hotkey(KeyCode::capsLock, ModifierSet::command), {}},
        {Hotkey(KeyCode::capsLock, ModifierSet::empty), {missing}},
        {Hotkey(KeyCode::function, ModifierSet::function), {}},
    };
    for (const auto& c : cases) {
        auto result = validator.validate(c.hotkey);
        EXPECT_EQ(result.issues, c.issues) << c.hotkey.canonicalString();
        EXPECT_EQ(result.isValid, c.issues.empty()) << c.hotkey.canonicalString();
    }
    // The description names the suggested modifier by its display name.
    EXPECT_EQ(validator.validate(Hotkey(KeyCode::k, ModifierSet::empty)).issues[0].description(),
              "This key requires modifiers. Try: Cmd");
}

TEST(HotkeyValidation, EveryRuleRunsAndIssuesKeepRuleOrder) {
    struct Always : ValidationRule {
        std::string reason;
        explicit Always(std::string r) : reason(std::move(r)) {}
        std::optional<ValidationIssue> check(const Hotkey&) const override {
            return ValidationIssue::invalidCombination(reason);
        }
    };
    // ModifierRequirementRule in the middle puts its missingModifiers issue between the two Always
    // issues.
    StandardHotkeyValidator validator({std::make_shared<Always>("first"), std::make_shared<ModifierRequirementRule>(),
                                       std::make_shared<Always>("third")});
    auto result = validator.validate(Hotkey(KeyCode::k, ModifierSet::empty));
    EXPECT_FALSE(result.isValid);
    EXPECT_EQ(result.issues, (std::vector{ValidationIssue::invalidCombination("first"),
                                          ValidationIssue::missingModifiers(ModifierSet::command),
                                          ValidationIssue::invalidCombination("third")}));
    EXPECT_EQ(StandardHotkeyValidator::standard().rules.size(), 2u);
}
