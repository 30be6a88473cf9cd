/*
 * Holds typed settings. Defaults puts values stored by a subclass above registered fallbacks,
 * converts between kinds of value on read, and calls observers after each set or remove.
 * MemoryDefaults keeps its values in a map. FileDefaults keeps them in a JSON object file, which
 * it loads once in its constructor and rewrites whole and atomically after each change. Members
 * that the typed values cannot hold are kept as raw JSON text and written back unchanged, and a
 * file that cannot be used is either renamed aside or makes every later write fail.
 */
#include "Platform/Defaults.h"

#include "Platform/AtomicFile.h"
#include "Platform/Base64.h"
#include "Platform/Json.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The whole string must be consumed: "3.5" gives 3.5, while "3.5x", "" and values strtod reports
// as out of range give nothing.
std::optional<double> parseNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE) return std::nullopt;
    return value;
}

// Seventeen significant digits are enough for a double written as text to read back as the same
// value.
std::string numberText(double value) {
    std::ostringstream out;
    out.precision(17);
    out << value;
    return out.str();
}

}  // namespace

// A stored value wins over a registered one; registered values are only fallbacks and are never
// written to storage.
std::optional<DefaultsValue> Defaults::object(const std::string& key) const {
    if (auto value = storedValue(key)) return value;
    if (auto it = registered_.find(key); it != registered_.end()) return it->second;
    return std::nullopt;
}

// Observers run after every set, even when the value is unchanged or the store failed.
void Defaults::set(const std::string& key, DefaultsValue value) {
    storeValue(key, std::move(value));
    notify();
}

void Defaults::remove(const std::string& key) {
    storeValue(key, std::nullopt);
    notify();
}

// Overwrites earlier registrations of the same keys; keys not in values stay registered.
void Defaults::registerDefaults(const std::map<std::string, DefaultsValue>& values) {
    for (const auto& [key, value] : values) registered_[key] = value;
}

// Stored keys come first, then the registered keys that are not stored, so no key appears twice.
std::vector<std::string> Defaults::allKeys() const {
    std::vector<std::string> keys = storedKeys();
    for (const auto& [key, value] : registered_) {
        if (!storedValue(key)) keys.push_back(key);
    }
    return keys;
}

std::map<std::string, DefaultsValue> Defaults::dictionaryRepresentation() const {
    std::map<std::string, DefaultsValue> result;
    for (const auto& key : allKeys()) {
        if (auto value = object(key)) result.emplace(key, *value);
    }
    return result;
}

// Text, integers and doubles convert to text; every other kind gives nothing.
std::optional<std::string> convertedText(const DefaultsValue& value) {
    if (auto* text = std::get_if<std::string>(&value)) return *text;
    if (auto* integer = std::get_if<std::int64_t>(&value)) return std::to_string(*integer);
    if (auto* real = std::get_if<double>(&value)) return numberText(*real);
    return std::nullopt;
}

std::optional<double> convertedNumber(const DefaultsValue& value) {
    return std::visit(
        [](const auto& v) -> std::optional<double> {
            using T = std::decay_t<decltype(v)>;
            // A bool counts as 1 or 0, and text is parsed, so "2.5" gives 2.5; every other kind
            // gives nothing.
            if constexpr (std::is_same_v<T, bool>) return v ? 1 : 0;
            else if constexpr (std::is_same_v<T, std::int64_t>) return double(v);
            else if constexpr (std::is_same_v<T, double>) return v;
            else if constexpr (std::is_same_v<T, std::string>) return parseNumber(v);
            else return std::nullopt;
        },
        value);
}

std::optional<std::int64_t> convertedInteger(const DefaultsValue& value) {
    if (auto* integer = std::get_if<std::int64_t>(&value)) return *integer;
    auto real = convertedNumber(value);
    // Doubles are truncated toward zero and refused near or beyond the range of int64: 3.9 gives
    // 3, and 1e19 gives nothing.
    if (!real || !std::isfinite(*real) || *real >= 9.2e18 || *real <= -9.2e18) return std::nullopt;
    return std::int64_t(*real);
}

std::optional<bool> convertedBoolean(const DefaultsValue& value) {
    // Fixed spellings are tried first, then any number text: "0" is false and "2" is true, while
    // "Yes" gives nothing.
    if (auto* flag = std::get_if<bool>(&value)) return *flag;
    if (auto* text = std::get_if<std::string>(&value)) {
        if (*text == "YES" || *text == "yes" || *text == "true" || *text == "TRUE" || *text == "Y" || *text == "y")
            return true;
        if (*text == "NO" || *text == "no" || *text == "false" || *text == "FALSE" || *text == "N" || *text == "n")
            return false;
        if (auto number = parseNumber(*text)) return *number != 0;
        return std::nullopt;
    }
    // Other kinds go through convertedNumber, so 0.0 is false and bytes give nothing.
    if (auto number = convertedNumber(value)) return *number != 0;
    return std::nullopt;
}

std::optional<std::string> Defaults::string(const std::string& key) const {
    auto value = object(key);
    return value ? convertedText(*value) : std::nullopt;
}

// A missing value and one that cannot be converted both read as 0, the same as a stored 0.
double Defaults::number(const std::string& key) const {
    auto value = object(key);
    return value ? convertedNumber(*value).value_or(0) : 0;
}

std::int64_t Defaults::integer(const std::string& key) const {
    auto value = object(key);
    return value ? convertedInteger(*value).value_or(0) : 0;
}

bool Defaults::boolean(const std::string& key) const {
    auto value = object(key);
    return value ? convertedBoolean(*value).value_or(false) : false;
}

std::optional<Bytes> Defaults::data(const std::string& key) const {
    auto value = object(key);
    if (!value) return std::nullopt;
    // Only stored bytes are returned; text is not converted.
    if (auto* bytes = std::get_if<Bytes>(&*value)) return *bytes;
    return std::nullopt;
}

Defaults::ObserverId Defaults::addObserver(Observer observer) {
    // Ids only increase, so the id of a removed observer is not handed out again.
    auto id = nextObserver_++;
    observers_.emplace(id, std::move(observer));
    return id;
}

void Defaults::removeObserver(ObserverId id) { observers_.erase(id); }

void Defaults::notify() {
    // Copy: an observer may add or remove observers.
    auto observers = observers_;
    for (auto& [id, observer] : observers) observer();
}

// MemoryDefaults

std::optional<DefaultsValue> MemoryDefaults::storedValue(const std::string& key) const {
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    return std::nullopt;
}

void MemoryDefaults::storeValue(const std::string& key, std::optional<DefaultsValue> value) {
    if (value) values_[key] = std::move(*value);
    else values_.erase(key);
    // Reports the write as failed whenever writesFail_ is set, even though the value has already
    // changed in memory.
    setLastWriteResult(!writesFail_, "the disk refused the write");
}

std::vector<std::string> MemoryDefaults::storedKeys() const {
    std::vector<std::string> keys;
    for (const auto& [key, value] : values_) keys.push_back(key);
    return keys;
}

// FileDefaults

namespace {

// Key of the one-member object that wraps bytes as base64 text.
constexpr const char* kDataTag = "$data";

json::Json toJson(const DefaultsValue& value) {
    return std::visit(
        [](const auto& v) -> json::Json {
            using T = std::decay_t<decltype(v)>;
            // Bytes become the tagged object; every other kind converts straight to its JSON
            // counterpart.
            if constexpr (std::is_same_v<T, Bytes>) return json::Json{{kDataTag, base64Encode(v)}};
            else return v;
        },
        value);
}

// The value a member holds, when the typed values can hold it; `text` is the member's text.
std::optional<DefaultsValue> fromJson(const json::Json& value, std::string_view text) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_unsigned()) {
        // Unsigned values above the maximum of int64 are not taken as typed values, so load keeps
        // their text instead.
        if (value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return std::int64_t(value.get<std::uint64_t>());
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    // Float members written without '.', 'e' or 'E' are kept as text, so that rewriting the file
    // preserves every digit.
    if (value.is_number_float()) {
        // An integer too wide for 64 bits arrives as a rounded double.
        if (text.find_first_of(".eE") == std::string_view::npos) return std::nullopt;
        return value.get<double>();
    }
    if (value.is_string()) return value.get<std::string>();
    // Only an object with exactly this one string member, holding valid base64, counts as bytes;
    // any other object or array is kept as text.
    if (value.is_object() && value.size() == 1 && value.contains(kDataTag) && value[kDataTag].is_string()) {
        if (auto bytes = base64Decode(value[kDataTag].get<std::string>())) return *bytes;
    }
    return std::nullopt;
}

// The text of each member of a JSON object's text, already known to be valid, by key; the
// last of a repeated key wins, as in the parsed object.
std::map<std::string, std::string_view> memberTexts(std::string_view text) {
    // Walks the raw text instead of a parse tree and relies on it being a valid object. It skips
    // the brace, reads each key by parsing its quoted text, then scans the value up to the next
    // comma or closing brace at depth zero. Strings are skipped whole so that the brackets and
    // commas inside them do not count.
    std::map<std::string, std::string_view> members;
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t at = 0;
    auto skipSpace = [&] {
        while (at < text.size() && isSpace(text[at])) ++at;
    };
    // From an opening quote to just past the closing one.
    auto stringEnd = [&](std::size_t from) {
        for (std::size_t i = from + 1; i < text.size(); ++i) {
            // A backslash skips the next character, so an escaped quote does not end the string.
            if (text[i] == '\\') ++i;
            else if (text[i] == '"') return i + 1;
        }
        return text.size();
    };
    skipSpace();
    ++at;  // {
    for (;;) {
        skipSpace();
        if (at >= text.size() || text[at] == '}') break;
        auto keyEnd = stringEnd(at);
        auto key = json::parse(text.substr(at, keyEnd - at)).get<std::string>();
        at = keyEnd;
        skipSpace();
        ++at;  // :
        skipSpace();
        auto start = at;
        int depth = 0;
        while (at < text.size()) {
            char c = text[at];
            if (c == '"') {
                at = stringEnd(at);
                continue;
            }
            if (c == '[' || c == '{') ++depth;
            else if (c == ']' || c == '}') {
                if (depth == 0) break;
                --depth;
            } else if (c == ',' && depth == 0) break;
            ++at;
        }
        // Trailing whitespace is trimmed so the kept text is the member alone: in {"a": [1, 2] }
        // the text of "a" is "[1, 2]".
        auto end = at;
        while (end > start && isSpace(text[end - 1])) --end;
        members[key] = text.substr(start, end - start);
        if (at < text.size() && text[at] == ',') ++at;
    }
    return members;
}

// The current UTC time to the second in compact form, used to name a file that is set aside.
std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
    return buffer;
}

}  // namespace

// Loading in the constructor means any refusal is recorded before the first write.
FileDefaults::FileDefaults(std::string path, UnifiedLog& log) : path_(std::move(path)), log_(log) { load(); }

// XDG_CONFIG_HOME counts only when it is absolute; otherwise HOME's .config is used, then the home
// folder from the password entry. If none is found, base stays empty and the path starts at the
// root folder.
std::string FileDefaults::pathForDomain(const std::string& domain) {
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.config";
    else if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) base = std::string(user->pw_dir) + "/.config";
    return base + "/Orvane/" + domain + ".json";
}

void FileDefaults::log(const std::string& message) {
    log_.write(kLogSubsystem, kLogCategory, LogLevel::error, message);
}

void FileDefaults::load() {
    // Leftovers from an earlier write that died part-way are removed before reading.
    removeStaleTemporaryFiles(path_);
    auto target = resolvedWriteTarget(path_);
    // A link chain that leads nowhere sets refusal_, which makes every later write fail instead of
    // replacing the link.
    if (!target) {
        refusal_ = "the links at " + path_ + " lead nowhere";
        log("Settings file " + path_ + " is left alone and settings will not be saved: " + *refusal_ + ".");
        return;
    }
    auto file = readRegularFile(*target, kMaxFileBytes);
    switch (file.status) {
        // With no file yet, the settings start empty and the first write creates the file.
        case FileRead::Status::missing: return;
        case FileRead::Status::read: break;
        // An oversized file is renamed aside instead of refused, so fresh settings can still be
        // saved.
        case FileRead::Status::tooLarge: return setAside(*target, file.error);
        case FileRead::Status::notRegularFile:
        case FileRead::Status::failed:
            // Files that cannot be read or are not regular are left as they are and block writes,
            // so nothing overwrites what could not be read.
            refusal_ = "it cannot be read: " + file.error;
            log("Settings file " + *target + " is left alone and settings will not be saved: " + *refusal_ + ".");
            return;
    }
    // Editors may start a UTF-8 file with a byte-order mark; the settings are the text after it.
    std::string_view text = file.text;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    json::Json document;
    try {
        document = json::parse(text);
    } catch (const json::DecodingError& error) {
        return setAside(*target, error.what());
    }
    // Valid JSON that is an array or a scalar is also set aside; only an object holds settings.
    if (!document.is_object()) return setAside(*target, std::string("it holds ") + json::typeName(document));

    // Nothing read from the file may stop the start: whatever cannot be taken in sets the file
    // aside, with everything read from it forgotten.
    try {
        auto texts = memberTexts(text);
        for (const auto& [key, item] : document.items()) {
            // texts[key] inserts an empty view if the scanner missed the key, so this lookup never
            // throws.
            auto memberText = texts[key];
            // Typed values go to values_, and anything else keeps its text to be written back as
            // it was.
            if (auto value = fromJson(item, memberText)) values_.emplace(key, std::move(*value));
            else keptText_.emplace(key, std::string(memberText));
        }
    } catch (const std::exception& error) {
        // Both maps are cleared so that a half-loaded file never mixes with the defaults.
        values_.clear();
        keptText_.clear();
        return setAside(*target, error.what());
    }
}

void FileDefaults::setAside(const std::string& file, const std::string& reason) {
    // Produces names like settings.json.damaged-<stamp>; if that name is taken, -2, -3 and so on
    // are appended until lstat finds no entry.
    const auto stamped = file + ".damaged-" + utcStamp();
    auto aside = stamped;
    struct stat info {};
    for (int n = 2; ::lstat(aside.c_str(), &info) == 0; ++n) aside = stamped + "-" + std::to_string(n);
    // If the rename fails, the file stays where it is and writes are blocked, so the damaged data
    // is not overwritten.
    if (std::rename(file.c_str(), aside.c_str()) != 0) {
        refusal_ = "it is damaged (" + reason + ") and could not be moved aside: " + std::strerror(errno);
        log("Settings file " + file + " is left alone and settings will not be saved: " + *refusal_ + ".");
        return;
    }
    log("Settings file " + file + " could not be read (" + reason + "); moved it to " + aside +
        " and started from the defaults.");
}

bool FileDefaults::write(std::string& error) const {
    // refusal_ is set only during load, so a refused file stays refused for the life of this
    // object.
    if (refusal_) {
        error = "the file is left alone because " + *refusal_;
        return false;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(path_);
    if (target.has_parent_path()) {
        // Missing parent folders are created on every write, so a folder removed while the program
        // runs is made again.
        fs::create_directories(target.parent_path(), ec);
        if (ec) {
            error = "Could not create " + target.parent_path().string() + ": " + ec.message();
            return false;
        }
    }
    // Kept text and typed values are merged into one map sorted by key; a key is never in both,
    // since load and storeValue keep them apart.
    std::map<std::string, std::string> members(keptText_.begin(), keptText_.end());
    for (const auto& [key, value] : values_) members[key] = json::dump(toJson(value));
    std::string text = "{";
    for (const auto& [key, member] : members) {
        // Each member goes on its own indented line, and an empty map writes "{}" with a newline.
        text += text.size() == 1 ? "\n  " : ",\n  ";
        text += json::dump(json::Json(key)) + ": " + member;
    }
    text += members.empty() ? "}\n" : "\n}\n";
    // Mode 0600 makes a new file readable only by its owner, and a link at path_ is written
    // through.
    return writeFileAtomically(path_, text, 0600, &error);
}

std::optional<DefaultsValue> FileDefaults::storedValue(const std::string& key) const {
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    return std::nullopt;
}

void FileDefaults::storeValue(const std::string& key, std::optional<DefaultsValue> value) {
    // The kept text for the key is dropped either way, so a set replaces a member that could not
    // be read and a remove deletes it. Removing a key that exists nowhere writes nothing and
    // leaves the last write result as it was.
    bool kept = keptText_.erase(key) > 0;
    if (value) values_[key] = std::move(*value);
    else if (!values_.erase(key) && !kept) return;
    std::string error;
    bool ok = write(error);
    // Logs only the first failure in a run, since lastWriteSucceeded still holds the previous
    // result at this point.
    if (!ok && lastWriteSucceeded()) log("Could not save the settings to " + path_ + ": " + error + ".");
    setLastWriteResult(ok, error);
}

std::vector<std::string> FileDefaults::storedKeys() const {
    std::vector<std::string> keys;
    // Lists typed values only, so keys held as kept text are left out.
    for (const auto& [key, value] : values_) keys.push_back(key);
    return keys;
}

}  // namespace platform
