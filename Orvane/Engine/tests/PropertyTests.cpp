// Thousands of seeded random streams of typing with rollover, auto-repeat and every modifier
// key (each with its own device bit), trigger taps and holds of every trigger key, application
// switches, configuration pushes (always-active rules, an app-scoped group), tap-disabled
// notices, stops and starts. Two properties must hold at the end of each: once every physical
// key is up, no key or modifier is down at the applications; and every press of a letter or
// digit typed exactly one character (the key, its capital, or its symbol) unless a rule or the
// Orvane chord took it.

#include "Orvane/Engine/Testing/EngineHarness.h"

#include "Orvane/Engine/ModifierKeys.h"

#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <random>
#include <sstream>

namespace orvane::testing {
namespace {

using hotkeykit::KeyCode;
using platform::KeyEventType;

constexpr int kStreams = 3000;
constexpr int kStepsPerStream = 80;

// Keys whose presses are counted: the letters and the digits that no symbol hold types.
const std::vector<KeyCode> kCountedKeys = [] {
    std::vector<KeyCode> keys;
    for (auto letter : hotkeykit::allCategoryCases<hotkeykit::LetterKey>()) keys.push_back(hotkeykit::keyCode(letter));
    for (auto digit : {KeyCode::two, KeyCode::three, KeyCode::four, KeyCode::five, KeyCode::six, KeyCode::seven,
                       KeyCode::eight})
        keys.push_back(digit);
    return keys;
}();
// Keys that are neither counted nor typed by any hold behaviour. The extra rule groups map only
// these, so that they never change what the counted keys type.
const std::vector<KeyCode> kOtherKeys{KeyCode::equal, KeyCode::backslash, KeyCode::grave, KeyCode::returnKey};

const char* const kEditor = "com.example.Editor";

platform::Uuid fixedId(const char* text) { return *platform::Uuid::parse(text); }

KeyRemapRule rule(KeyCode source, KeyCode output, RuleActivationMode activation) {
    KeyRemapRule made;
    made.id = platform::Uuid::random();
    made.isEnabled = true;
    made.source = source;
    made.output.key = output;
    made.activation = activation;
    return made;
}

// An always-active group for every application, and a group that only the editor sees.
RuleGroup alwaysGroup() {
    RuleGroup group{fixedId("00000000-0000-4000-8000-00000000A001"), "Always", false, 5, AppScope{}, {}};
    group.rules = {rule(KeyCode::backslash, KeyCode::grave, RuleActivationMode::always)};
    return group;
}

RuleGroup editorGroup() {
    RuleGroup group{fixedId("00000000-0000-4000-8000-00000000A002"), "Editor", false, 6,
                    AppScope{AppScopeMode::includeOnlyListedApps, {kEditor}}, {}};
    group.rules = {rule(KeyCode::equal, KeyCode::backslash, RuleActivationMode::always),
                   rule(KeyCode::returnKey, KeyCode::pageDown, RuleActivationMode::whileOrvaneHeld)};
    return group;
}

bool isNavigationLetter(KeyCode key) {
    return key == KeyCode::h || key == KeyCode::j || key == KeyCode::k || key == KeyCode::l;
}

class Stream {
public:
    Stream(std::uint32_t seed, RemapDebugLogSink& sink) : random_(seed), harness_({.sink = &sink}) {
        harness_.session.clearDelivered();
        harness_.session.recordDeliveries = true;
        harness_.configuration.behaviors.push_back(alwaysGroup());
        harness_.configuration.behaviors.push_back(editorGroup());
        harness_.push();
    }

    void run() {
        for (int step = 0; step < kStepsPerStream; ++step) {
            randomStep();
            noteOutput();
        }
        releaseEverything();
        noteOutput();
    }

    // Empty when both properties hold; otherwise what went wrong, with the stream's steps.
    std::string verdict() const {
        std::ostringstream problems;
        checkNothingDown(problems);
        checkCharacters(problems);
        if (problems.str().empty()) return {};
        std::ostringstream text;
        text << problems.str() << "steps:\n";
        for (const auto& step : log_) text << "  " << step << "\n";
        return text.str();
    }

private:
    // Adds what reached the applications since the last step to the log.
    void noteOutput() {
        const auto& delivered = harness_.session.delivered();
        for (; shown_ < delivered.size(); ++shown_) log_.push_back("    -> " + describe(delivered[shown_]));
    }

    int roll(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
    bool chance(int percent) { return roll(100) < percent; }
    template <typename T>
    const T& pick(const std::vector<T>& values) {
        return values[std::size_t(roll(int(values.size())))];
    }
    std::string keyText(KeyCode key) const { return std::string(hotkeykit::name(key)); }

    void randomStep() {
        int dice = roll(100);
        if (dice < 34) return pressCounted();
        if (dice < 58) return releaseOne();
        if (dice < 65) return repeatLatest();
        if (dice < 74) return wait(chance(50) ? roll(60) : roll(400));
        if (dice < 81) return toggleTrigger();
        if (dice < 84) return switchApplication();
        if (dice < 88) return pushConfiguration();
        if (dice < 91) return disableWithEventsInFlight();
        if (dice < 92) return pressOther();
        if (dice < 94) return toggleModifier();
        if (dice < 97) return startOrStop();
        return wait(roll(30));
    }

    void pressCounted() {
        std::vector<KeyCode> up;
        for (auto key : kCountedKeys) {
            if (!down_[hotkeykit::rawValue(key)]) up.push_back(key);
        }
        if (up.empty()) return;
        auto key = pick(up);
        expected_[hotkeykit::rawValue(key)] += expectsCharacter(key) ? 1 : 0;
        press(key);
    }

    // Decided before the press, from the engine's settled state.
    bool expectsCharacter(KeyCode key) {
        const auto& engine = *harness_.engine;
        if (!engine.isRunning() || !engine.configuration().isEnabled || !harness_.probe().isOrvaneActive()) return true;
        if (isNavigationLetter(key)) return false;
        return !injectsModifiers(engine.configuration().holdMode);
    }

    void press(KeyCode key) {
        log_.push_back("down " + keyText(key));
        down_[hotkeykit::rawValue(key)] = true;
        latest_ = key;
        // Command, Option or Control make a shortcut of the press, not a character.
        if ((heldFlags() & kOrvaneChordFlags) != 0) chorded_[hotkeykit::rawValue(key)] = true;
        harness_.session.keyDown(hotkeykit::rawValue(key), heldFlags());
        harness_.settle();
    }

    void pressOther() {
        auto key = pick(kOtherKeys);
        if (down_[hotkeykit::rawValue(key)]) return;
        press(key);
    }

    // The flags of the modifier keys held: each side's device bit with its pair's flag, and
    // the lock flag while Caps Lock is down.
    EventFlags heldFlags() const {
        EventFlags result = 0;
        for (const auto& facts : kInferableModifierKeys) {
            if (modifierDown_[hotkeykit::rawValue(facts.key)]) result |= facts.flag | facts.deviceBit;
        }
        return result;
    }

    bool isTriggerKey(KeyCode key) const {
        return key == harness_.configuration.trigger.key || (triggerDown_ && triggerDown_->key == key);
    }

    // Any modifier key that is not the trigger; a held one may be taken for the trigger's modifier.
    void toggleModifier(std::optional<KeyCode> only = std::nullopt) {
        auto key = only ? *only : kInferableModifierKeys[std::size_t(roll(int(std::size(kInferableModifierKeys))))].key;
        auto code = hotkeykit::rawValue(key);
        if (!only && isTriggerKey(key) && !modifierDown_[code]) return;
        modifierDown_[code] = !modifierDown_[code];
        bool down = modifierDown_[code];
        log_.push_back(std::string("mod ") + keyText(key) + (down ? " down" : " up"));
        harness_.session.flagsChanged(code, heldFlags(), down);
        harness_.settle();
    }

    std::vector<KeyCode> keysDown() const {
        std::vector<KeyCode> keys;
        for (auto key : kCountedKeys)
            if (down_[hotkeykit::rawValue(key)]) keys.push_back(key);
        for (auto key : kOtherKeys)
            if (down_[hotkeykit::rawValue(key)]) keys.push_back(key);
        return keys;
    }

    void releaseOne(bool settle = true) {
        auto keys = keysDown();
        if (keys.empty()) return;
        auto key = pick(keys);
        log_.push_back("up " + keyText(key));
        down_[hotkeykit::rawValue(key)] = false;
        harness_.session.keyUp(hotkeykit::rawValue(key));
        if (settle) harness_.settle();
    }

    void repeatLatest(bool settle = true) {
        if (!latest_ || !down_[hotkeykit::rawValue(*latest_)]) return;
        int count = 1 + roll(3);
        log_.push_back("repeat " + keyText(*latest_) + " x" + std::to_string(count));
        for (int i = 0; i < count; ++i) harness_.session.keyDown(hotkeykit::rawValue(*latest_), heldFlags(), true);
        if (settle) harness_.settle();
    }

    void wait(int milliseconds) {
        log_.push_back("wait " + std::to_string(milliseconds));
        harness_.wait(milliseconds);
    }

    void triggerEvent(const PhysicalTriggerKey& trigger, bool pressed, bool settle = true) {
        platform::KeyEvent event;
        event.keyCode = hotkeykit::rawValue(trigger.key);
        event.type = pressed ? KeyEventType::keyDown : KeyEventType::keyUp;
        if (auto facts = modifierKeyFacts(trigger.key)) {
            event.type = KeyEventType::flagsChanged;
            event.flags = heldFlags() | (pressed ? facts->flag | facts->deviceBit : 0);
        }
        auto order = chance(50) ? platform::PhysicalReportOrder::hidFirst : platform::PhysicalReportOrder::eventFirst;
        log_.push_back(std::string("trigger ") + keyText(trigger.key) + (pressed ? " down" : " up"));
        platform::simulatePhysicalKey(harness_.hid, harness_.session, 1, trigger.hidUsage, pressed, event, order);
        if (settle) harness_.settle();
    }

    void toggleTrigger(bool settle = true) {
        if (triggerDown_) {
            triggerEvent(*triggerDown_, false, settle);
            triggerDown_.reset();
        } else {
            // A modifier key the user already holds cannot go down again as the trigger.
            if (modifierDown_[hotkeykit::rawValue(harness_.configuration.trigger.key)]) return;
            triggerDown_ = harness_.configuration.trigger;
            triggerEvent(*triggerDown_, true, settle);
        }
    }

    void switchApplication() {
        static const std::vector<std::optional<std::string>> apps{std::nullopt, kEditor, "com.example.Excluded"};
        harness_.workspace.frontmost = pick(apps);
        log_.push_back("app " + harness_.workspace.frontmost.value_or("none"));
    }

    void pushConfiguration() {
        auto& configuration = harness_.configuration;
        const int change = roll(9);
        switch (change) {
            case 0: configuration.holdMode = static_cast<OrvaneHoldMode>(roll(3)); break;
            case 1: configuration.includeShiftInOrvaneModifiers = chance(50); break;
            case 2: setBehaviorEnabled(configuration, RemapBehaviorKind::symbolHolds, chance(50)); break;
            case 3: setBehaviorEnabled(configuration, RemapBehaviorKind::shiftHolds, chance(50)); break;
            case 4: configuration.dualRoleThresholdMs = 100 + roll(251); break;
            case 5: configuration.isEnabled = chance(70); break;
            case 6: {
                auto triggers = PhysicalTriggerKey::supportedTriggerKeys();
                configuration.trigger = triggers[std::size_t(roll(int(triggers.size())))];
                break;
            }
            case 7:
            case 8:
                for (auto& behavior : configuration.behaviors) {
                    auto* group = behavior.ruleGroup();
                    std::string_view name = change == 7 ? "Always" : "Editor";
                    if (group && group->name == name) behavior.setEnabled(chance(50));
                }
                break;
        }
        for (auto& behavior : configuration.behaviors) {
            if (behavior.kind() == RemapBehaviorKind::shiftHolds)
                behavior.setAppScope(AppScope{AppScopeMode::excludeListedApps, {"com.example.Excluded"}});
        }
        log_.push_back("push " + configurationLine(configuration));
        harness_.push();
    }

    // Events already on their way when the session switches the tap off bypass it; the
    // notice comes after them.
    void disableWithEventsInFlight() {
        log_.push_back("events in flight, then tap disabled:");
        for (int i = roll(4); i > 0; --i) {
            switch (roll(4)) {
                case 0: releaseOne(false); break;
                case 1: repeatLatest(false); break;
                case 2: {
                    auto key = pick(kOtherKeys);
                    if (down_[hotkeykit::rawValue(key)]) break;
                    log_.push_back("down " + keyText(key));
                    down_[hotkeykit::rawValue(key)] = true;
                    harness_.session.keyDown(hotkeykit::rawValue(key));
                    break;
                }
                case 3: toggleTrigger(false); break;
            }
        }
        harness_.session.disableTap(chance(50) ? KeyEventType::tapDisabledByTimeout : KeyEventType::tapDisabledByUserInput);
        harness_.settle();
    }

    void startOrStop() {
        if (harness_.engine->isRunning()) {
            log_.push_back("stop");
            harness_.engine->stop();
        } else {
            log_.push_back("start");
            harness_.engine->start();
        }
        harness_.settle();
    }

    void releaseEverything() {
        log_.push_back("-- release everything --");
        while (!keysDown().empty()) releaseOne();
        for (const auto& facts : kInferableModifierKeys) {
            if (modifierDown_[hotkeykit::rawValue(facts.key)]) toggleModifier(facts.key);
        }
        if (triggerDown_) toggleTrigger();
        wait(1000);
    }

    void checkNothingDown(std::ostream& problems) const {
        std::bitset<65536> down;
        for (const auto& event : harness_.session.delivered()) {
            switch (event.type) {
                case KeyEventType::keyDown: down[event.keyCode] = true; break;
                case KeyEventType::keyUp: down[event.keyCode] = false; break;
                case KeyEventType::flagsChanged:
                    // A modifier's own event says whether it went down, Caps Lock's by its lock flag.
                    if (auto key = hotkeykit::keyCodeFromRaw(event.keyCode)) {
                        if (auto pressed = reportedDown(*key, event.flags)) down[event.keyCode] = *pressed;
                    }
                    break;
                case KeyEventType::tapDisabledByTimeout:
                case KeyEventType::tapDisabledByUserInput: break;
            }
        }
        for (std::size_t code = 0; code < down.size(); ++code) {
            if (down[code]) problems << "key code " << code << " is left down at the applications\n";
        }
    }

    void checkCharacters(std::ostream& problems) const {
        // Characters typed: first key-downs without Command, Option or Control.
        std::array<int, kKeyTableSize> typed{};
        for (const auto& event : harness_.session.delivered()) {
            if (event.type != KeyEventType::keyDown || event.autorepeat || (event.flags & kOrvaneChordFlags) != 0) continue;
            if (event.keyCode < kKeyTableSize) ++typed[event.keyCode];
        }
        // Keys a symbol hold may stand for share the symbols between them.
        const KeyCode boundKeys[] = {KeyCode::a, KeyCode::s, KeyCode::d, KeyCode::j, KeyCode::k, KeyCode::l};
        const KeyCode symbolKeys[] = {KeyCode::nine, KeyCode::zero, KeyCode::leftBracket, KeyCode::rightBracket};
        int boundExpected = 0;
        int boundTyped = 0;
        bool boundChorded = false;
        for (auto key : boundKeys) {
            boundChorded = boundChorded || chorded_[hotkeykit::rawValue(key)];
            boundExpected += expected_[hotkeykit::rawValue(key)];
            boundTyped += typed[hotkeykit::rawValue(key)];
        }
        for (auto key : symbolKeys) boundTyped += typed[hotkeykit::rawValue(key)];
        // A shortcut press proves nothing about characters: its key is left out of the count.
        if (!boundChorded && boundExpected != boundTyped)
            problems << "home-row keys: " << boundExpected << " presses typed " << boundTyped << " characters\n";
        for (auto key : kCountedKeys) {
            if (std::find(std::begin(boundKeys), std::end(boundKeys), key) != std::end(boundKeys)) continue;
            auto code = hotkeykit::rawValue(key);
            if (!chorded_[code] && expected_[code] != typed[code])
                problems << keyText(key) << ": " << expected_[code] << " presses typed " << typed[code] << " characters\n";
        }
    }

    std::mt19937 random_;
    EngineHarness harness_;
    std::array<bool, kKeyTableSize> down_{};
    std::array<int, kKeyTableSize> expected_{};
    std::array<bool, kKeyTableSize> chorded_{};
    std::array<bool, kKeyTableSize> modifierDown_{};
    std::optional<KeyCode> latest_;
    std::optional<PhysicalTriggerKey> triggerDown_;
    std::vector<std::string> log_;
    std::size_t shown_ = 0;
};

TEST(EngineProperties, RandomStreamsLeaveNoKeyDownAndTypeOneCharacterPerPress) {
    TestSink sink;
    int failures = 0;
    for (std::uint32_t seed = 1; seed <= kStreams && failures < 3; ++seed) {
        Stream stream(seed, sink.sink);
        stream.run();
        auto verdict = stream.verdict();
        if (!verdict.empty()) {
            ++failures;
            ADD_FAILURE() << "seed " << seed << "\n" << verdict;
        }
    }
}

}  // namespace
}  // namespace orvane::testing
