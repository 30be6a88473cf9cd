#include "Platform/Defaults.h"

#include "Platform/AtomicFile.h"
#include "Platform/Base64.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::optional<double> parseNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE) return std::nullopt;
    return value;
}

std::string numberText(double value) {
    std::ostringstream out;
    out.precision(17);
    out << value;
    return out.str();
}

}  // namespace

std::optional<DefaultsValue> Defaults::object(const std::string& key) const {
    if (auto value = storedValue(key)) return value;
    if (auto it = registered_.find(key); it != registered_.end()) return it->second;
    return std::nullopt;
}

void Defaults::set(const std::string& key, DefaultsValue value) {
    storeValue(key, std::move(value));
    notify();
}

void Defaults::remove(const std::string& key) {
    storeValue(key, std::nullopt);
    notify();
}

void Defaults::registerDefaults(const std::map<std::string, DefaultsValue>& values) {
    for (const auto& [key, value] : values) registered_[key] = value;
}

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
    if (!real || !std::isfinite(*real) || *real >= 9.2e18 || *real <= -9.2e18) return std::nullopt;
    return std::int64_t(*real);
}

std::optional<bool> convertedBoolean(const DefaultsValue& value) {
    if (auto* flag = std::get_if<bool>(&value)) return *flag;
    if (auto* text = std::get_if<std::string>(&value)) {
        if (*text == "YES" || *text == "yes" || *text == "true" || *text == "TRUE" || *text == "Y" || *text == "y")
            return true;
        if (auto number = parseNumber(*text)) return *number != 0;
        return std::nullopt;
    }
    if (auto number = convertedNumber(value)) return *number != 0;
    return std::nullopt;
}

std::optional<std::string> Defaults::string(const std::string& key) const {
    auto value = object(key);
    return value ? convertedText(*value) : std::nullopt;
}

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
    if (auto* bytes = std::get_if<Bytes>(&*value)) return *bytes;
    return std::nullopt;
}

Defaults::ObserverId Defaults::addObserver(Observer observer) {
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
}

std::vector<std::string> MemoryDefaults::storedKeys() const {
    std::vector<std::string> keys;
    for (const auto& [key, value] : values_) keys.push_back(key);
    return keys;
}

// FileDefaults

namespace {

constexpr const char* kDataTag = "$data";

nlohmann::json toJson(const DefaultsValue& value) {
    return std::visit(
        [](const auto& v) -> nlohmann::json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Bytes>) return nlohmann::json{{kDataTag, base64Encode(v)}};
            else return v;
        },
        value);
}

std::optional<DefaultsValue> fromJson(const nlohmann::json& json) {
    if (json.is_boolean()) return json.get<bool>();
    if (json.is_number_integer()) return json.get<std::int64_t>();
    if (json.is_number_float()) return json.get<double>();
    if (json.is_string()) return json.get<std::string>();
    if (json.is_object() && json.size() == 1 && json.contains(kDataTag) && json[kDataTag].is_string()) {
        if (auto bytes = base64Decode(json[kDataTag].get<std::string>())) return *bytes;
    }
    return std::nullopt;
}

}  // namespace

FileDefaults::FileDefaults(std::string path) : path_(std::move(path)) { load(); }

std::string FileDefaults::pathForDomain(const std::string& domain) {
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.config";
    else if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) base = std::string(user->pw_dir) + "/.config";
    return base + "/Orvane/" + domain + ".json";
}

void FileDefaults::load() {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;
    std::stringstream buffer;
    buffer << in.rdbuf();
    auto json = nlohmann::json::parse(buffer.str(), nullptr, /*allow_exceptions=*/false);
    if (!json.is_object()) return;
    for (const auto& [key, item] : json.items()) {
        if (auto value = fromJson(item)) values_.emplace(key, std::move(*value));
    }
}

bool FileDefaults::write() const {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(path_);
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
        if (ec) return false;
    }
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [key, value] : values_) json[key] = toJson(value);
    auto text = json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);

    return writeFileAtomically(path_, text, 0600);
}

std::optional<DefaultsValue> FileDefaults::storedValue(const std::string& key) const {
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    return std::nullopt;
}

void FileDefaults::storeValue(const std::string& key, std::optional<DefaultsValue> value) {
    if (value) values_[key] = std::move(*value);
    else if (!values_.erase(key)) return;
    lastWriteOk_ = write();
}

std::vector<std::string> FileDefaults::storedKeys() const {
    std::vector<std::string> keys;
    for (const auto& [key, value] : values_) keys.push_back(key);
    return keys;
}

}  // namespace platform
