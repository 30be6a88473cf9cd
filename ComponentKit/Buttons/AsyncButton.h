#pragma once

// A button for work that takes time and may fail. A click starts the action on a later turn
// of the main loop; until the action calls its completion, the button shows a spinner in
// place of its title, takes no clicks, and writes `isButtonLoading` for its look. A failure
// goes to the error handler once; then the button is idle again.
//
//   auto* sync = new AsyncButton(loop, tr("Sync now"),
//       [&](AsyncButton::Completion done) { client.sync([done](bool ok) {
//           done(ok ? nullptr : std::make_exception_ptr(SyncError())); }); },
//       [&](std::exception_ptr error) { showError(error); });

#include "ComponentKit/Buttons/Button.h"
#include "Platform/MainLoop.h"

#include <exception>
#include <functional>

namespace componentkit {

class AsyncButton final : public Button {
    Q_OBJECT

public:
    // Call once, on the main loop's thread: null for success, else the error. Later calls,
    // and a call after the button is gone, do nothing.
    using Completion = std::function<void(std::exception_ptr error)>;
    // Runs on the main loop; an exception it throws counts as a failure.
    using Action = std::function<void(Completion done)>;
    using ErrorHandler = std::function<void(std::exception_ptr error)>;

    // `loop` must outlive the button and every completion. Without a handler, errors are
    // dropped.
    AsyncButton(platform::MainLoop& loop, QString title, Action action, ErrorHandler onError = {},
                QWidget* parent = nullptr);
    // With a view of the caller's for its label (see Button::setLabelView), which `label`
    // builds once, here.
    using LabelBuilder = std::function<QWidget*()>;
    AsyncButton(platform::MainLoop& loop, Action action, ErrorHandler onError, const LabelBuilder& label,
                QWidget* parent = nullptr);

    bool isRunning() const { return running_; }

    // What a click does: starts the action unless it is already running.
    void tap();

private:
    void setRunning(bool running);
    void finish(std::exception_ptr error);

    platform::MainLoop& loop_;
    Action action_;
    ErrorHandler onError_;
    bool running_ = false;
};

}  // namespace componentkit
