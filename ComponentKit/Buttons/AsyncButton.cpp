#include "ComponentKit/Buttons/AsyncButton.h"

#include <QPointer>

#include <memory>

namespace componentkit {

AsyncButton::AsyncButton(platform::MainLoop& loop, QString title, Action action, ErrorHandler onError,
                         QWidget* parent)
    : Button(std::move(title), parent), loop_(loop), action_(std::move(action)), onError_(std::move(onError)) {
    // Written even when false, so that the look never sees a loading state from outside.
    EnvScope::on(this).write(env::isButtonLoading, false);
    connect(this, &QAbstractButton::clicked, this, &AsyncButton::tap);
}

AsyncButton::AsyncButton(platform::MainLoop& loop, Action action, ErrorHandler onError, const LabelBuilder& label,
                         QWidget* parent)
    : AsyncButton(loop, QString(), std::move(action), std::move(onError), parent) {
    if (label) setLabelView(label());
}

void AsyncButton::tap() {
    if (running_) return;
    setRunning(true);

    auto answered = std::make_shared<bool>(false);
    QPointer<AsyncButton> self(this);
    platform::MainLoop* loop = &loop_;
    Completion done = [answered, self, loop](std::exception_ptr error) {
        if (*answered) return;
        *answered = true;
        // The rest runs on a later turn, as code after an await does.
        loop->post([self, error] {
            if (self) self->finish(error);
        });
    };
    // The action runs to its end even when the button goes away first.
    loop_.post([action = action_, done] {
        try {
            action(done);
        } catch (...) {
            done(std::current_exception());
        }
    });
}

void AsyncButton::setRunning(bool running) {
    running_ = running;
    EnvScope::on(this).write(env::isButtonLoading, running);
    setTitleReplacedBySpinner(running);
    setActionBlocked(running);
}

void AsyncButton::finish(std::exception_ptr error) {
    QPointer<AsyncButton> self(this);
    if (error && onError_) onError_(error);
    // The handler may have closed what held the button.
    if (self) setRunning(false);
}

}  // namespace componentkit
