/*
 * Converts UTF-8 to ICU's UTF-16 strings, applies ICU's case mapping, collation, case folding and
 * character break iteration, and converts the results back to UTF-8. Each public function builds
 * on the two conversion helpers. The collator and the two break iterators are each created once
 * per thread on first use and reused by every later call on that thread.
 */
#include "Platform/Text.h"

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <memory>
#include <mutex>

namespace platform::text {

namespace {

icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

bool isWhitespace(UChar32 c) { return c == 0x09 || u_charType(c) == U_SPACE_SEPARATOR; }

bool isWhitespaceOrNewline(UChar32 c) {
    return isWhitespace(c) || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

template <typename Predicate>
std::string trimming(std::string_view input, Predicate shouldTrim) {
    auto text = fromUtf8(input);
    int32_t start = 0;
    int32_t end = text.length();
    while (start < end && shouldTrim(text.char32At(start))) start = text.moveIndex32(start, 1);
    // End walks back only while it is past start, so text that is all whitespace ends with start
    // equal to end and gives an empty string.
    while (end > start) {
        int32_t previous = text.moveIndex32(end, -1);
        if (!shouldTrim(text.char32At(previous))) break;
        end = previous;
    }
    return toUtf8(text.tempSubStringBetween(start, end));
}

// A collator that ignores case but not accents. Collators are costly to create and are not
// to be shared across threads, so each thread keeps one.
icu::Collator& caseInsensitiveCollator() {
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        // Without LANG, ICU's default is en_US_POSIX, whose collation is code-point order.
        icu::Locale locale = icu::Locale::getDefault();
        if (std::string_view(locale.getName()) == "en_US_POSIX") locale = icu::Locale::getRoot();
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(locale, status));
        // If the locale gives no collator, the root locale's collator is tried instead.
        if (U_FAILURE(status) || !made) {
            status = U_ZERO_ERROR;
            made.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        }
        // At SECONDARY strength, a difference of case alone compares equal while accents still
        // order, so "a" and "A" give 0 but "a" and "á" do not.
        made->setStrength(icu::Collator::SECONDARY);
        return made;
    }();
    return *collator;
}

}  // namespace

std::string lowercased(std::string_view text) { return toUtf8(fromUtf8(text).toLower(icu::Locale::getRoot())); }

std::string uppercased(std::string_view text) { return toUtf8(fromUtf8(text).toUpper(icu::Locale::getRoot())); }

std::string trimmingWhitespace(std::string_view text) { return trimming(text, isWhitespace); }

std::string trimmingWhitespaceAndNewlines(std::string_view text) { return trimming(text, isWhitespaceOrNewline); }

int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    auto result = caseInsensitiveCollator().compare(fromUtf8(a), fromUtf8(b), status);
    // If comparing fails, the fallback is default case folding in code-point order, which does not
    // depend on the locale.
    if (U_FAILURE(status)) return fromUtf8(a).caseCompare(fromUtf8(b), U_FOLD_CASE_DEFAULT);
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

bool localizedCaseInsensitiveContains(std::string_view text, std::string_view part) {
    auto haystack = fromUtf8(text).foldCase();
    auto needle = fromUtf8(part).foldCase();
    // An empty part is never contained, not even in empty text. Both sides use full default
    // folding, which maps "ß" to "ss", so "Straße" contains "SS".
    if (needle.isEmpty()) return false;
    return haystack.indexOf(needle) >= 0;
}

std::size_t graphemeCount(std::string_view input) {
    auto text = fromUtf8(input);
    if (text.isEmpty()) return 0;
    UErrorCode status = U_ZERO_ERROR;
    thread_local std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without a break iterator the count falls back to code points, so a letter followed by a
    // combining accent counts as two.
    if (!iterator) return std::size_t(text.countChar32());
    iterator->setText(text);
    std::size_t count = 0;
    iterator->first();
    while (iterator->next() != icu::BreakIterator::DONE) ++count;
    return count;
}

std::string firstGrapheme(std::string_view input) {
    auto text = fromUtf8(input);
    if (text.isEmpty()) return {};
    UErrorCode status = U_ZERO_ERROR;
    thread_local std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without a break iterator, only the first code point is returned.
    if (!iterator) return toUtf8(text.tempSubString(0, text.moveIndex32(0, 1)));
    iterator->setText(text);
    iterator->first();
    return toUtf8(text.tempSubString(0, iterator->next()));
}

bool isValidUtf8(std::string_view text) {
    int32_t i = 0;
    auto length = int32_t(text.size());
    auto bytes = reinterpret_cast<const uint8_t*>(text.data());
    while (i < length) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT gives a negative value for an ill-formed or truncated sequence.
        if (c < 0) return false;
    }
    return true;
}

}  // namespace platform::text
