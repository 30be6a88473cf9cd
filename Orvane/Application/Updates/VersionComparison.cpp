/*
 * Splits each version text into runs of digits and runs of letters, dropping every other
 * character, and compares the two lists token by token. A numeric run outranks a letter run at the
 * same position. When one list runs out first, what is left of the longer one decides.
 */
#include "Orvane/Application/Updates/VersionComparison.h"

#include <cctype>
#include <string>
#include <vector>

namespace orvane {

namespace {

struct Token {
    bool number = false;
    std::string text;  // digits without leading zeros, or lowercase letters
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::vector<Token> tokens(std::string_view text) {
    std::vector<Token> result;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (isDigit(c)) {
            std::size_t start = i;
            while (i < text.size() && isDigit(text[i])) ++i;
            std::string_view digits = text.substr(start, i - start);
            while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
            result.push_back({true, std::string(digits)});
        } else if (isLetter(c)) {
            Token token{false, {}};
            while (i < text.size() && isLetter(text[i])) token.text += char(std::tolower((unsigned char)text[i++]));
            result.push_back(std::move(token));
        } else {
            ++i;
        }
    }
    return result;
}

int sign(int value) { return (value > 0) - (value < 0); }

int compareNumbers(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return sign(a.compare(b));
}

// What the longer list's remainder makes of it against nothing: letters first mean a
// pre-release (older), a non-zero number means newer, zeros mean the same.
int compareRemainder(const std::vector<Token>& longer, std::size_t from) {
    // For example, "1.0b2" against "1.0" leaves "b" at index 2, so -1 comes back. "1.2.0" against
    // "1.2" leaves only "0", so the result is 0.
    for (std::size_t i = from; i < longer.size(); ++i) {
        if (!longer[i].number) return -1;
        if (longer[i].text != "0") return 1;
    }
    return 0;
}

}  // namespace

int compareVersions(std::string_view a, std::string_view b) {
    auto left = tokens(a);
    auto right = tokens(b);
    std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        const Token& l = left[i];
        const Token& r = right[i];
        if (l.number != r.number) return l.number ? 1 : -1;  // a release number beats a pre-release tag
        int order = l.number ? compareNumbers(l.text, r.text) : sign(l.text.compare(r.text));
        if (order != 0) return order;
    }
    if (left.size() > common) return compareRemainder(left, common);
    // The result is negated because compareRemainder judges the longer list, here `b`, against the
    // shorter one.
    if (right.size() > common) return -compareRemainder(right, common);
    return 0;
}

}  // namespace orvane
