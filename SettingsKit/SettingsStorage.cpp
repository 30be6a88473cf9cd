/*
 * Holds the out-of-line parts of the storage base: the encodability check for JSON structures and
 * the deferred change notice.
 */
#include "SettingsKit/SettingsStorage.h"

#include "Platform/MainLoop.h"

#include <cmath>

namespace settingskit {

bool isEncodable(const Json& value) {
    switch (value.type()) {
        case Json::value_t::number_float:
            return std::isfinite(value.get<double>());
        case Json::value_t::array:
        case Json::value_t::object:
            for (const auto& element : value) {
                if (!isEncodable(element)) return false;
            }
            return true;
        default:
            return true;
    }
}

void SettingsStorage::announceOn(platform::MainLoop& loop, std::string key) const {
    // The task holds the subject weakly, so a pending notice does not keep it alive; once no owner
    // holds the subject, the task sends nothing.
    loop.post([changes = std::weak_ptr(changes_), key = std::move(key)] {
        if (auto alive = changes.lock()) alive->send(key);
    });
}

}  // namespace settingskit
