#pragma once

// Observed values for the model and its services: views subscribe, and hear of a change after
// it is stored. An assignment of an equal value is stored silently; an in-place edit always
// announces itself.

#include "Platform/Subscription.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace orvane {

using platform::Subscription;

template <typename T>
class Observable {
public:
    using Observer = std::function<void(const T&)>;

    Observable() = default;
    explicit Observable(T initial) : value_(std::move(initial)) {}
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    const T& get() const { return value_; }

    // Stores `value`; observers are told only when it differs from the value held.
    bool set(T value) {
        bool changed = !(value == value_);
        value_ = std::move(value);
        if (changed) notify();
        return changed;
    }

    // Edits the value in place and always tells the observers, changed or not.
    template <typename Edit>
    void mutate(Edit&& edit) {
        std::forward<Edit>(edit)(value_);
        notify();
    }

    [[nodiscard]] Subscription observe(Observer observer) const {
        auto id = observers_->next++;
        observers_->entries.emplace(id, std::make_shared<Observer>(std::move(observer)));
        std::weak_ptr<Observers> weak = observers_;
        return Subscription([weak, id] {
            if (auto observers = weak.lock()) observers->entries.erase(id);
        });
    }

private:
    struct Observers {
        std::map<std::uint64_t, std::shared_ptr<Observer>> entries;
        std::uint64_t next = 1;
    };

    void notify() {
        // An observer may subscribe or cancel others while it runs: walk a snapshot of the ids
        // and skip any that were cancelled meanwhile.
        std::vector<std::uint64_t> ids;
        for (const auto& entry : observers_->entries) ids.push_back(entry.first);
        for (auto id : ids) {
            auto it = observers_->entries.find(id);
            if (it == observers_->entries.end()) continue;
            auto observer = it->second;
            (*observer)(value_);
        }
    }

    T value_{};
    std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
};

}  // namespace orvane
