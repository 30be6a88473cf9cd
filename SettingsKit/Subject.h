#pragma once

// Publish-subscribe for the settings library: a subject without replay, and one that holds a
// current value and gives it to each new subscriber at once. Values are delivered
// synchronously, in order, on the sending thread; a subscriber may cancel itself or subscribe
// others while being called.

#include "Platform/Subscription.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace settingskit {

using platform::Subscription;

template <typename T>
class PassthroughSubject {
public:
    using Receiver = std::function<void(const T&)>;

    [[nodiscard]] Subscription subscribe(Receiver receiver) const {
        std::lock_guard lock(state_->mutex);
        auto id = state_->next++;
        state_->receivers.emplace(id, std::make_shared<Receiver>(std::move(receiver)));
        return Subscription([weak = std::weak_ptr(state_), id] {
            if (auto state = weak.lock()) {
                std::lock_guard lock(state->mutex);
                state->receivers.erase(id);
            }
        });
    }

    void send(const T& value) const {
        std::vector<std::pair<std::uint64_t, std::shared_ptr<Receiver>>> receivers;
        {
            std::lock_guard lock(state_->mutex);
            receivers.assign(state_->receivers.begin(), state_->receivers.end());
        }
        for (const auto& [id, receiver] : receivers) {
            if (stillSubscribed(id)) (*receiver)(value);
        }
    }

private:
    bool stillSubscribed(std::uint64_t id) const {
        std::lock_guard lock(state_->mutex);
        return state_->receivers.count(id) > 0;
    }

    struct State {
        std::mutex mutex;
        std::map<std::uint64_t, std::shared_ptr<Receiver>> receivers;
        std::uint64_t next = 1;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

template <typename T>
class CurrentValueSubject {
public:
    using Receiver = std::function<void(const T&)>;

    explicit CurrentValueSubject(T initial) : value_(std::move(initial)) {}

    T value() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

    // The current value at once, then every later one.
    [[nodiscard]] Subscription subscribe(Receiver receiver) const {
        T current = value();
        receiver(current);
        return changes_.subscribe(std::move(receiver));
    }

    void send(T value) {
        {
            std::lock_guard lock(mutex_);
            value_ = value;
        }
        changes_.send(value);
    }

private:
    mutable std::mutex mutex_;
    T value_;
    PassthroughSubject<T> changes_;
};

}  // namespace settingskit
