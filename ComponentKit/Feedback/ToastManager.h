#pragma once

// The toast queue: short notices waiting to be shown, or being shown, by the toast overlays
// (ToastContainer.h). Callers add toasts and never remove them; a card removes its toast when
// it has been dismissed. The application makes one manager and hands it to every screen that
// reports something and to every overlay, so all of them share one queue.
//
//   toasts.success("Support info copied.", 3.0);
//   toasts.error("Could not copy support info.", 4.0);

#include "ComponentKit/Color.h"
#include "ComponentKit/SemanticPalette.h"
#include "Platform/MainLoop.h"
#include "Platform/Uuid.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace componentkit {

enum class ToastStyle { defaultStyle, success, error, warning };

// The symbol a card shows for the style.
std::string_view toastIconName(ToastStyle style);
// The card's accent: the tint for the default style, else the palette's role colour.
Color toastColor(ToastStyle style, const SemanticPalette& palette, const Color& tint);

struct Toast {
    platform::Uuid id;
    std::string message;  // shown verbatim, as plain text
    ToastStyle style = ToastStyle::defaultStyle;
    double duration = 0;  // seconds the card stays while not hovered; zero or less: none
    std::optional<std::string> actionLabel;
    std::function<void()> action;

    // The card shows an action button only with both a label and an action.
    bool hasAction() const { return actionLabel.has_value() && static_cast<bool>(action); }
};

class ToastManager final : public QObject {
    Q_OBJECT

public:
    // The overlays run their countdowns on `loop`, which must outlive the manager.
    explicit ToastManager(platform::MainLoop& loop, QObject* parent = nullptr);

    platform::MainLoop& loop() const { return loop_; }

    // The queue, oldest first.
    const std::vector<Toast>& toasts() const { return toasts_; }
    // The queued toast with `id`, or null.
    const Toast* find(const platform::Uuid& id) const;

    // Appends `toast` at the end of the queue.
    void add(Toast toast);
    // Removes every toast with `id`; the others keep their order. An unknown id changes nothing.
    void dismiss(const platform::Uuid& id);

    // Each queues one toast with a fresh id.
    void show(std::string message, ToastStyle style, double duration);
    void show(std::string message, double duration);
    void success(std::string message, double duration);
    void warning(std::string message, double duration);
    // With `retry`, the card offers it under "Retry"; without, the card has no button.
    void error(std::string message, double duration, std::function<void()> retry = {});

signals:
    // Around every change of the queue, in that order.
    void toastsAboutToChange();
    void toastsChanged();

private:
    platform::MainLoop& loop_;
    std::vector<Toast> toasts_;
};

}  // namespace componentkit
