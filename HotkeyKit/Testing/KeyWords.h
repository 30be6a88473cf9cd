#pragma once

// Key and modifier-flag words of test scripts: a key by its name ("h", "rightcommand",
// "leftbracket", any case) and a flag by its short word ("shift", "ctrl", "opt", "cmd",
// "caps", "fn"), the words the engine's messages use.

#include "HotkeyKit/KeyCode.h"
#include "Platform/EventFlags.h"

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace testkit {

inline hotkeykit::KeyCode keyNamed(const std::string& word) {
    auto key = hotkeykit::keyCodeFromName(word);
    if (!key) throw std::invalid_argument("unknown key " + word);
    return *key;
}

// A key's code by its name, or any raw code as "code<number>" (a code that names no key).
inline std::uint16_t keyCodeNamed(const std::string& word) {
    if (word.starts_with("code") && word.size() > 4 && word.find_first_not_of("0123456789", 4) == std::string::npos)
        return static_cast<std::uint16_t>(std::stoul(word.substr(4)));
    return hotkeykit::rawValue(keyNamed(word));
}

inline platform::EventFlags flagNamed(const std::string& word) {
    namespace eventflags = platform::eventflags;
    if (word == "shift") return eventflags::shift;
    if (word == "ctrl") return eventflags::control;
    if (word == "opt") return eventflags::option;
    if (word == "cmd") return eventflags::command;
    if (word == "caps") return eventflags::capsLock;
    if (word == "fn") return eventflags::function;
    throw std::invalid_argument("unknown flag " + word);
}

// The flags of words[from], words[from + 1], ...
inline platform::EventFlags flagsNamed(const std::vector<std::string>& words, std::size_t from) {
    platform::EventFlags result = 0;
    for (std::size_t i = from; i < words.size(); ++i) result |= flagNamed(words[i]);
    return result;
}

// The words of a line, split at white space.
inline std::vector<std::string> words(const std::string& line) {
    std::stringstream stream(line);
    std::vector<std::string> result;
    for (std::string word; stream >> word;) result.push_back(word);
    return result;
}

}  // namespace testkit
