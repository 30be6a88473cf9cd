#include "ComponentKit/Transaction.h"

namespace componentkit {

namespace {

// Everything here runs on the UI thread; each thread keeps its own transactions regardless.
thread_local std::vector<std::optional<Animation>> stack;
thread_local Transaction::Recorder* recorder = nullptr;

}  // namespace

std::optional<Animation> Transaction::current() {
    if (stack.empty()) return std::nullopt;
    return stack.back();
}

Transaction::Recorder::Recorder() : previous_(recorder) { recorder = this; }

Transaction::Recorder::~Recorder() { recorder = previous_; }

void withAnimation(const std::optional<Animation>& animation, const std::function<void()>& body) {
    if (recorder) recorder->transactions_.push_back(animation);
    stack.push_back(animation);
    struct Pop {
        ~Pop() { stack.pop_back(); }
    } pop;
    body();
}

}  // namespace componentkit
