/*
 * Builds up to two upper-cased initials from the first and last space-separated words of a name.
 */
#include "ComponentKit/Display/Initials.h"

#include "Platform/Text.h"

#include <vector>

namespace componentkit {

std::string initials(std::optional<std::string_view> name) {
    std::vector<std::string_view> words;
    std::string_view rest = name.value_or(std::string_view{});
    // Runs of spaces yield empty words, which are dropped, so "  Ada  Lovelace " gives AL and
    // "Ada" alone gives A.
    while (!rest.empty()) {
        std::size_t space = rest.find(' ');
        std::string_view word = rest.substr(0, space);
        if (!word.empty()) words.push_back(word);
        if (space == std::string_view::npos) break;
        rest.remove_prefix(space + 1);
    }
    if (words.empty()) return {};
    std::string result = platform::text::firstGrapheme(words.front());
    if (words.size() >= 2) result += platform::text::firstGrapheme(words.back());
    return platform::text::uppercased(result);
}

}  // namespace componentkit
