/*
 * Observers live in a map keyed by increasing ids; notifyObservers calls each, and the simulator's
 * setters call it only after storing a differing value.
 */
#include "Platform/SystemAppearance.h"

#include <vector>

namespace platform {

SystemAppearance::ObserverId SystemAppearance::addObserver(Observer observer) {
    // Ids start at 1 and are never reused, so a stale id removes nothing.
    ObserverId id = nextObserver_++;
    observers_.emplace(id, std::move(observer));
    return id;
}

void SystemAppearance::removeObserver(ObserverId id) { observers_.erase(id); }

void SystemAppearance::notifyObservers() {
    // Observers may add or remove observers while being told.
    std::vector<ObserverId> ids;
    ids.reserve(observers_.size());
    // Snapshotting ids first means observers added mid-pass wait for the next notification;
    // removed ones fail the lookup and are skipped.
    for (const auto& entry : observers_) ids.push_back(entry.first);
    for (ObserverId id : ids) {
        auto it = observers_.find(id);
        if (it == observers_.end()) continue;
        // Copied out so an observer that removes itself does not destroy the function it is
        // running.
        Observer observer = it->second;
        observer();
    }
}

void SimulatedSystemAppearance::setColorScheme(ColorScheme scheme) {
    if (scheme == scheme_) return;
    scheme_ = scheme;
    notifyObservers();
}

void SimulatedSystemAppearance::setReduceMotion(bool on) {
    if (on == reduceMotion_) return;
    reduceMotion_ = on;
    notifyObservers();
}

void SimulatedSystemAppearance::setAccentColor(RgbColor color) {
    if (color == accent_) return;
    accent_ = color;
    notifyObservers();
}

}  // namespace platform
