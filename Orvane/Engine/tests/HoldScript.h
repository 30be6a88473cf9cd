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
#include "HotkeyKit/Testing/KeyWords.h"

#include <sstream>
#include <string>
#include <vector>

namespace orvane::processortests {

inline std::vector<std::vector<std::string>> scriptSteps(const std::string& script) {
    std::vector<std::vector<std::string>> steps;
    std::stringstream all(script);
    std::string step;
    while (std::getline(all, step, ',')) {
        if (auto parts = testkit::words(step); !parts.empty()) steps.push_back(parts);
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

    std::string answer(const std::vector<std::string>& step, const std::vector<RemapBehaviorProcessor*>& processors) {
        const auto& verb = step[0];
        const std::string argument = step.size() > 1 ? step[1] : "";
        if (verb == "press" || verb == "release") {
            bool isPress = verb == "press";
            auto event = context(isPress ? KeyEventType::keyDown : KeyEventType::keyUp, testkit::keyNamed(argument),
                                 testkit::flagsNamed(step, 2));
            bool prepared = false;
            if (isPress) {
                for (auto* processor : processors) prepared = processor->prepare(event, host) || prepared;
            }
            bool consumed = false;
            for (auto* processor : processors) {
                if ((consumed = processor->process(event, host))) break;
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
            for (auto* processor : processors) processor->reset(host);
        } else {
            ADD_FAILURE() << "unknown step " << verb;
        }
        return "";
    }
};

}  // namespace orvane::processortests
