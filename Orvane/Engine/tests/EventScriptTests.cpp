// Engine behaviour as recorded event scripts: physical events and time steps in, the exact
// sequence that reaches the applications out. One file per behaviour in tests/scripts/.
//
// Input lines (before "---"):
//   config <name>=<value> ...   edit the configuration and push it (names below)
//   down|up|repeat <key> [flag words]    a physical key event; held modifiers add their flags
//                               (a key by its name, or any raw code as code<number>)
//   tap <key>                   down and up
//   tagged down|up <key>        an event carrying the engine's own tag, as if it had posted it
//   mod <modifier key> down|up  a physical modifier press or release (flags-changed)
//   trigger down|up [hidfirst]  the trigger's own session event and its HID report, in that order
//                               as a keyboard read delivers them, or the report first
//   wait <ms>                   time passes; due timers run
//   app <bundle id>|none        the application in front
//   disable [timeout|user]      the session switches the tap off and tells it so
//   start | stop                the engine's lifecycle
//   posting fail|ok             whether synthetic events can be created
//   queued <step>               the step's events stay queued until the next step runs
// Output lines (after "---"): "<down|up|flags> <key name> <flags> <posted|physical> [repeat]".
//
// Configuration names: enabled, debug, includeShift, symbolHolds, shiftHolds (true|false);
// behaviors (none: no behaviour at all);
// holdMode (injectModifiers|activateLayer|injectAndLayer); threshold (ms); trigger (key name);
// symbolPriority, shiftPriority (integers); shiftExclude (a bundle identifier);
// rule (<source>:<output>:always|held, appended to the navigation group).

#include "Orvane/Engine/Testing/EngineHarness.h"

#include "Orvane/Engine/ModifierKeys.h"
#include "HotkeyKit/Testing/KeyWords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace orvane::testing {
namespace {

using hotkeykit::KeyCode;
using testkit::flagsNamed;
using testkit::keyCodeNamed;
using testkit::keyNamed;
using Words = std::vector<std::string>;

struct Script {
    std::string name;
    std::vector<Words> steps;
    std::vector<std::string> expected;
};

void PrintTo(const Script& script, std::ostream* out) { *out << script.name; }

Script readScript(const std::filesystem::path& path) {
    Script script{path.stem().string(), {}, {}};
    std::ifstream file(path);
    bool output = false;
    for (std::string line; std::getline(file, line);) {
        auto words = testkit::words(line);
        if (words.empty() || words[0][0] == '#') continue;
        if (words[0] == "---") {
            output = true;
        } else if (output) {
            std::string joined;
            for (const auto& word : words) joined += (joined.empty() ? "" : " ") + word;
            script.expected.push_back(joined);
        } else {
            script.steps.push_back(words);
        }
    }
    return script;
}

std::vector<Script> allScripts() {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(ORVANE_ENGINE_SCRIPTS_DIR)) {
        if (entry.path().extension() == ".script") paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<Script> scripts;
    for (const auto& path : paths) scripts.push_back(readScript(path));
    return scripts;
}

bool truth(const std::string& value) { return value == "true"; }

RemapBehaviorConfiguration* behaviorOfKind(RemapEngineConfiguration& configuration, RemapBehaviorKind kind) {
    for (auto& behavior : configuration.behaviors) {
        if (behavior.kind() == kind) return &behavior;
    }
    throw std::runtime_error("no behaviour of that kind");
}

void configure(RemapEngineConfiguration& configuration, const std::string& name, const std::string& value) {
    if (name == "behaviors" && value == "none") {
        configuration.behaviors.clear();
    } else if (name == "enabled") {
        configuration.isEnabled = truth(value);
    } else if (name == "debug") {
        configuration.debugLoggingEnabled = truth(value);
    } else if (name == "includeShift") {
        configuration.includeShiftInOrvaneModifiers = truth(value);
    } else if (name == "symbolHolds") {
        behaviorOfKind(configuration, RemapBehaviorKind::symbolHolds)->setEnabled(truth(value));
    } else if (name == "shiftHolds") {
        behaviorOfKind(configuration, RemapBehaviorKind::shiftHolds)->setEnabled(truth(value));
    } else if (name == "holdMode") {
        configuration.holdMode = *fromRawValue<OrvaneHoldMode>(value);
    } else if (name == "threshold") {
        configuration.dualRoleThresholdMs = std::stoll(value);
    } else if (name == "trigger") {
        configuration.trigger = *PhysicalTriggerKey::fromTriggerKeyName(value);
    } else if (name == "symbolPriority") {
        behaviorOfKind(configuration, RemapBehaviorKind::symbolHolds)->symbolHolds()->priority = std::stoll(value);
    } else if (name == "shiftPriority") {
        behaviorOfKind(configuration, RemapBehaviorKind::shiftHolds)->shiftHolds()->priority = std::stoll(value);
    } else if (name == "shiftExclude") {
        behaviorOfKind(configuration, RemapBehaviorKind::shiftHolds)
            ->setAppScope(AppScope{AppScopeMode::excludeListedApps, {value}});
    } else if (name == "rule") {
        auto first = value.find(':');
        auto second = value.find(':', first + 1);
        KeyRemapRule rule;
        rule.isEnabled = true;
        rule.source = keyNamed(value.substr(0, first));
        rule.output.key = keyNamed(value.substr(first + 1, second - first - 1));
        rule.activation = value.substr(second + 1) == "always" ? RuleActivationMode::always
                                                               : RuleActivationMode::whileOrvaneHeld;
        behaviorOfKind(configuration, RemapBehaviorKind::ruleGroup)->ruleGroup()->rules.push_back(rule);
    } else {
        throw std::runtime_error("unknown configuration name " + name);
    }
}

class ScriptPlayer {
public:
    explicit ScriptPlayer(EngineHarness& harness) : harness_(harness) {}

    void play(Words step) {
        // "queued <step>": the step's events wait in the session's queue until the next step.
        bool settle = step[0] != "queued";
        if (!settle) step.erase(step.begin());
        const auto& verb = step[0];
        auto argument = [&](std::size_t i) -> const std::string& {
            if (i >= step.size()) throw std::runtime_error("missing argument to " + verb);
            return step[i];
        };
        auto session = [&]() -> platform::SimulatedEventSession& { return harness_.session; };
        if (verb == "config") {
            for (std::size_t i = 1; i < step.size(); ++i) {
                auto equals = step[i].find('=');
                configure(harness_.configuration, step[i].substr(0, equals), step[i].substr(equals + 1));
            }
            harness_.push();
        } else if (verb == "down" || verb == "up" || verb == "repeat" || verb == "tap") {
            auto code = keyCodeNamed(argument(1));
            EventFlags eventFlags = heldFlags_ | flagsNamed(step, 2);
            if (verb != "up") session().keyDown(code, eventFlags, verb == "repeat");
            if (verb == "up" || verb == "tap") session().keyUp(code, eventFlags);
        } else if (verb == "tagged") {
            platform::KeyEvent event{argument(1) == "down" ? platform::KeyEventType::keyDown : platform::KeyEventType::keyUp,
                                     keyCodeNamed(argument(2)), heldFlags_, RemapEngine::kSyntheticEventTag, false};
            session().inject(event);
        } else if (verb == "mod") {
            auto key = keyNamed(argument(1));
            auto facts = modifierKeyFacts(key);
            if (!facts) throw std::runtime_error("not a modifier: " + argument(1));
            bool down = argument(2) == "down";
            auto bits = facts->deviceBit != 0 ? facts->deviceBit : facts->flag;
            heldFlags_ = down ? heldFlags_ | bits : heldFlags_ & ~bits;
            // A pair's shared flag stays while either of its keys is down.
            for (const auto& modifier : kInferableModifierKeys) {
                if (modifier.deviceBit != 0) heldFlags_ &= ~modifier.flag;
            }
            for (const auto& modifier : kInferableModifierKeys) {
                if ((heldFlags_ & modifier.deviceBit) != 0) heldFlags_ |= modifier.flag;
            }
            session().flagsChanged(hotkeykit::rawValue(key), heldFlags_, down);
        } else if (verb == "trigger") {
            auto order = step.size() > 2 && step[2] == "hidfirst" ? platform::PhysicalReportOrder::hidFirst
                                                                  : platform::PhysicalReportOrder::eventFirst;
            harness_.trigger(argument(1) == "down", order);
        } else if (verb == "wait") {
            harness_.wait(std::stoi(argument(1)));
        } else if (verb == "app") {
            harness_.workspace.frontmost = argument(1) == "none" ? std::nullopt : std::optional(argument(1));
        } else if (verb == "disable") {
            session().disableTap(step.size() > 1 && step[1] == "user" ? platform::KeyEventType::tapDisabledByUserInput
                                                                      : platform::KeyEventType::tapDisabledByTimeout);
        } else if (verb == "start") {
            harness_.engine->start();
        } else if (verb == "stop") {
            harness_.engine->stop();
        } else if (verb == "posting") {
            session().refuseEventCreation = argument(1) == "fail";
        } else {
            throw std::runtime_error("unknown step " + verb);
        }
        if (settle) harness_.settle();
    }

private:
    EngineHarness& harness_;
    EventFlags heldFlags_ = 0;
};

std::string sideBySide(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
    std::ostringstream text;
    text << std::left << std::setw(44) << "expected" << "  actual\n";
    for (std::size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        auto left = i < expected.size() ? expected[i] : "";
        auto right = i < actual.size() ? actual[i] : "";
        text << std::setw(44) << left << (left == right ? "  " : "! ") << right << "\n";
    }
    return text.str();
}

class EventScript : public ::testing::TestWithParam<Script> {};

TEST_P(EventScript, ReachesTheApplicationsAsRecorded) {
    const auto& script = GetParam();
    EngineHarness harness;
    harness.session.clearDelivered();
    ScriptPlayer player(harness);
    for (const auto& step : script.steps) player.play(step);
    auto actual = harness.output();
    EXPECT_EQ(actual, script.expected) << script.name << "\n" << sideBySide(script.expected, actual);
}

std::string testName(const ::testing::TestParamInfo<Script>& info) {
    std::string name;
    for (char c : info.param.name) {
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Engine, EventScript, ::testing::ValuesIn(allScripts()), testName);

}  // namespace
}  // namespace orvane::testing
