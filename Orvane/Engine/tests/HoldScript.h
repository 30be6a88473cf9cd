#pragma once

// A small script language for the hold processors. A script is a comma-separated list of
// steps:
//   press <key> [shift|ctrl|opt|cmd|caps|fn ...]   prepare every processor, then ask them in
//                                                  order until one consumes the key-down
//   release <key>                                  ask the processors about the key-up
//   wait <ms>                                      move virtual time on, running due timers
//   app <bundle identifier>|none                   the application in front from now on
//   orvane on|off                                  the Orvane state from now on
//   reset                                          reset every processor
// The trace tells, step by step, what the processors answered ("flush" when preparing typed
// held-back keys, then "eat" when a processor consumed the event or "pass") and what reached
// the applications meanwhile, e.g. "press f eat | press g flush eat +f -f | wait 200 +g/shift -g/shift".

#include "Orvane/Engine/tests/ProcessorTestFixture.h"

#include <sstream>
#include <string>
#include <vector>

namespace orvane::processortests {

inline EventFlags flagNamed(const std::string& word) {
    if (word == "shift") return flags::shift;
    if (word == "ctrl") return flags::control;
    if (word == "opt") return flags::option;
    if (word == "cmd") return flags::command;
    if (word == "caps") return flags::capsLock;
    if (word == "fn") return flags::function;
    ADD_FAILURE() << "unknown flag word " << word;
    return 0;
}

inline std::vector<std::vector<std::string>> scriptSteps(const std::string& script) {
    std::vector<std::vector<std::string>> steps;
    std::stringstream all(script);
    std::string step;
    while (std::getline(all, step, ',')) {
        std::stringstream words(step);
        std::vector<std::string> parts;
        for (std::string word; words >> word;) parts.push_back(word);
        if (!parts.empty()) steps.push_back(parts);
    }
    return steps;
}

class HoldScriptFixture : public ProcessorFixture {
protected:
    // Runs `script` against `processors`, asked in the given order, and returns the trace.
    std::string run(const std::string& script, const std::vector<RemapBehaviorProcessor*>& processors) {
        std::string trace;
        for (const auto& step : scriptSteps(script)) {
            if (!trace.empty()) trace += " | ";
            trace += joined(step) + answer(step, processors);
            if (auto output = typed(); !output.empty()) trace += " " + output;
        }
        return trace;
    }

private:
    static std::string joined(const std::vector<std::string>& words) {
        std::string text;
        for (const auto& word : words) text += (text.empty() ? "" : " ") + word;
        return text;
    }

    static KeyCode keyNamed(const std::string& word) {
        auto key = hotkeykit::keyCodeFromName(word);
        if (!key) ADD_FAILURE() << "unknown key " << word;
        return key.value_or(KeyCode::a);
    }

    std::string answer(const std::vector<std::string>& step, const std::vector<RemapBehaviorProcessor*>& processors) {
        const auto& verb = step[0];
        const std::string argument = step.size() > 1 ? step[1] : "";
        if (verb == "press" || verb == "release") {
            EventFlags eventFlags = 0;
            for (std::size_t i = 2; i < step.size(); ++i) eventFlags |= flagNamed(step[i]);
            bool isPress = verb == "press";
            auto event = context(isPress ? KeyEventType::keyDown : KeyEventType::keyUp, keyNamed(argument), eventFlags);
            bool prepared = false;
            if (isPress) {
                for (auto* processor : processors) prepared = processor->prepare(event, engine) || prepared;
            }
            bool consumed = false;
            for (auto* processor : processors) {
                if ((consumed = processor->process(event, engine))) break;
            }
            return std::string(prepared ? " flush" : "") + (consumed ? " eat" : " pass");
        }
        if (verb == "wait") {
            loop.advanceBy(std::chrono::milliseconds(std::stoll(argument)));
        } else if (verb == "app") {
            bundleIdentifier = argument == "none" ? std::nullopt : std::optional(argument);
        } else if (verb == "orvane") {
            isOrvaneActive = argument == "on";
        } else if (verb == "reset") {
            for (auto* processor : processors) processor->reset(engine);
        } else {
            ADD_FAILURE() << "unknown step " << verb;
        }
        return "";
    }
};

}  // namespace orvane::processortests
