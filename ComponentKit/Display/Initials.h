#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace componentkit {

// The initials of a person's name: the first character of the first word and, with two or
// more words, of the last, upper-cased with full case mapping (ß becomes SS). Words are
// separated by the plain space only; a character is a user-perceived one, so an accented
// letter or an emoji counts once. No name, or only spaces, gives empty initials.
std::string initials(std::optional<std::string_view> name);

}  // namespace componentkit
