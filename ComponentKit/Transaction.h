#pragma once

// The animation that state changes made now should use. A control that writes a binding
// inside withAnimation() lets every widget that re-reads the value during the write animate
// the change; outside one, changes land at once.
//
//   withAnimation(env_(env::motionFast), [&] { selection.set(option); });

#include "ComponentKit/Animation.h"

#include <functional>
#include <optional>
#include <vector>

namespace componentkit {

void withAnimation(const std::optional<Animation>& animation, const std::function<void()>& body);

class Transaction {
public:
    // The animation of the innermost transaction in progress, or nothing.
    static std::optional<Animation> current();

    // Records the animation of every transaction begun while it lives, outermost first.
    class Recorder {
    public:
        Recorder();
        ~Recorder();
        Recorder(const Recorder&) = delete;
        Recorder& operator=(const Recorder&) = delete;
        const std::vector<std::optional<Animation>>& transactions() const { return transactions_; }

    private:
        friend void withAnimation(const std::optional<Animation>&, const std::function<void()>&);
        std::vector<std::optional<Animation>> transactions_;
        Recorder* previous_;
    };
};

// Runs `body` with `animation` as the current transaction's; nothing means no animation.
void withAnimation(const std::optional<Animation>& animation, const std::function<void()>& body);

}  // namespace componentkit
