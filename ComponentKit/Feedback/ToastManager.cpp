/*
 * Maps toast styles to symbol names and accent colours, and holds the toast queue. Every change
 * goes through add or dismiss, and each brackets it with toastsAboutToChange and toastsChanged,
 * even when nothing matches. The show, success, warning and error helpers build a toast with a
 * fresh random id and hand it to add.
 */
#include "ComponentKit/Feedback/ToastManager.h"

#include <algorithm>

namespace componentkit {

std::string_view toastIconName(ToastStyle style) {
    switch (style) {
        case ToastStyle::defaultStyle: return "info.circle.fill";
        case ToastStyle::success: return "checkmark.circle.fill";
        case ToastStyle::error: return "xmark.circle.fill";
        case ToastStyle::warning: return "exclamationmark.triangle.fill";
    }
    // Reached only for a value outside the four named styles, which gets an empty symbol name.
    return {};
}

Color toastColor(ToastStyle style, const SemanticPalette& palette, const Color& tint) {
    switch (style) {
        case ToastStyle::defaultStyle: return tint;
        case ToastStyle::success: return palette.success;
        case ToastStyle::error: return palette.destructive;
        case ToastStyle::warning: return palette.warning;
    }
    // A value outside the named styles falls back to the tint, as the default style does.
    return tint;
}

ToastManager::ToastManager(platform::MainLoop& loop, QObject* parent) : QObject(parent), loop_(loop) {}

const Toast* ToastManager::find(const platform::Uuid& id) const {
    auto it = std::find_if(toasts_.begin(), toasts_.end(), [&](const Toast& t) { return t.id == id; });
    // The pointer points into the vector, so it stays valid only until the next add or dismiss.
    return it == toasts_.end() ? nullptr : &*it;
}

void ToastManager::add(Toast toast) {
    emit toastsAboutToChange();
    toasts_.push_back(std::move(toast));
    emit toastsChanged();
}

void ToastManager::dismiss(const platform::Uuid& id) {
    // Observers hear of every dismissal, as of every add, even one that finds nothing.
    emit toastsAboutToChange();
    std::erase_if(toasts_, [&](const Toast& t) { return t.id == id; });
    emit toastsChanged();
}

void ToastManager::show(std::string message, ToastStyle style, double duration) {
    add(Toast{platform::Uuid::random(), std::move(message), style, duration, std::nullopt, {}});
}

void ToastManager::show(std::string message, double duration) {
    show(std::move(message), ToastStyle::defaultStyle, duration);
}

void ToastManager::success(std::string message, double duration) {
    show(std::move(message), ToastStyle::success, duration);
}

void ToastManager::warning(std::string message, double duration) {
    show(std::move(message), ToastStyle::warning, duration);
}

void ToastManager::error(std::string message, double duration, std::function<void()> retry) {
    std::optional<std::string> label;
    // The label is set only together with a retry, so the card shows either both or neither.
    if (retry) label = "Retry";
    add(Toast{platform::Uuid::random(), std::move(message), ToastStyle::error, duration, std::move(label),
              std::move(retry)});
}

}  // namespace componentkit
