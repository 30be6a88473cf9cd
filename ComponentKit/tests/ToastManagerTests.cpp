/*
 * Tests ToastManager's queue on a VirtualMainLoop, so no real time passes. Each of show, success,
 * warning and error must append exactly one toast with the expected style, duration and action.
 * The queue keeps insertion order and gives equal texts distinct ids. dismiss removes only the
 * toast whose id matches, and each change emits toastsAboutToChange before toastsChanged. The last
 * test checks how the free functions toastIconName and toastColor map each style to a symbol and
 * an accent.
 */
#include "ComponentKit/Feedback/ToastManager.h"
#include "Platform/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace componentkit;

namespace {

// Copies the messages in queue order so that a whole queue can be compared with one vector in a
// single assertion.
std::vector<std::string> messages(const ToastManager& manager) {
    std::vector<std::string> result;
    for (const Toast& toast : manager.toasts()) result.push_back(toast.message);
    return result;
}

}  // namespace

TEST(ToastManager, EachOperationQueuesOneToastOfItsStyle) {
    platform::VirtualMainLoop loop;
    ToastManager manager(loop);
    // Counts calls of the retry closure, which only the last case attaches; the closure is run
    // once after the loop.
    int retries = 0;
    struct Case {
        const char* name;
        std::function<void()> call;
        ToastStyle style;
        double duration;
        std::optional<std::string> actionLabel;
    };
    // All cases run in order against one manager, so each call is checked by the size growing by
    // exactly one and by reading back() instead of a fixed index.
    const std::vector<Case> cases = {
        {"show with style", [&] { manager.show("m", ToastStyle::warning, 2); }, ToastStyle::warning, 2, std::nullopt},
        {"show", [&] { manager.show("m", 5); }, ToastStyle::defaultStyle, 5, std::nullopt},
        {"success", [&] { manager.success("m", 3); }, ToastStyle::success, 3, std::nullopt},
        {"warning", [&] { manager.warning("m", 1); }, ToastStyle::warning, 1, std::nullopt},
        {"error without retry", [&] { manager.error("m", 4); }, ToastStyle::error, 4, std::nullopt},
        {"error with retry", [&] { manager.error("m", 4, [&] { ++retries; }); }, ToastStyle::error, 4, "Retry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = manager.toasts().size();
        c.call();
        ASSERT_EQ(manager.toasts().size(), before + 1);
        const Toast& toast = manager.toasts().back();
        EXPECT_EQ(toast.message, "m");
        EXPECT_EQ(toast.style, c.style);
        EXPECT_EQ(toast.duration, c.duration);
        // Only error with a closure gets the "Retry" label, and hasAction() and the closure's
        // truthiness must both agree with whether a label is present.
        EXPECT_EQ(toast.actionLabel, c.actionLabel);
        EXPECT_EQ(toast.hasAction(), c.actionLabel.has_value());
        EXPECT_EQ(static_cast<bool>(toast.action), c.actionLabel.has_value());
    }
    // back() is the toast from the last case, error with retry, so invoking its action must run
    // the closure exactly once.
    manager.toasts().back().action();
    EXPECT_EQ(retries, 1);
}

TEST(ToastManager, KeepsOrderAndDismissesOnlyTheNamedToast) {
    platform::VirtualMainLoop loop;
    ToastManager manager(loop);
    int aboutToChange = 0;
    int changed = 0;
    // Inside the toastsChanged handler the two counts must be equal, which holds only if every
    // toastsAboutToChange arrives before its matching toastsChanged.
    QObject::connect(&manager, &ToastManager::toastsAboutToChange, [&] { ++aboutToChange; });
    QObject::connect(&manager, &ToastManager::toastsChanged, [&] {
        ++changed;
        EXPECT_EQ(aboutToChange, changed);
    });
    manager.success("a", 3);
    manager.success("b", 3);
    manager.success("b", 3);  // the same text twice is two toasts
    manager.error("c", 4);
    EXPECT_EQ(messages(manager), (std::vector<std::string>{"a", "b", "b", "c"}));
    // The two "b" toasts differ by id, which is what dismiss matches on.
    EXPECT_NE(manager.toasts()[1].id, manager.toasts()[2].id);

    // A random id matches no toast, so the queue stays as it was, but the two signals are still
    // emitted.
    manager.dismiss(platform::Uuid::random());
    EXPECT_EQ(messages(manager), (std::vector<std::string>{"a", "b", "b", "c"}));

    const platform::Uuid second = manager.toasts()[1].id;
    manager.dismiss(second);
    EXPECT_EQ(messages(manager), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(manager.find(second), nullptr);
    // Four adds, the unmatched dismiss and the real one make 6 changes.
    EXPECT_EQ(changed, 6);
}

// The default style takes the passed tint in both palettes, while the other styles take their
// accent from a field of the palette.
TEST(ToastManager, StylesNameTheirSymbolAndAccent) {
    const Color tint = Color::rgb(0.1, 0.2, 0.3);
    struct Case {
        ToastStyle style;
        const char* symbol;
        Color dark;
        Color light;
    };
    const SemanticPalette dark = SemanticPalette::dark();
    const SemanticPalette light = SemanticPalette::light();
    for (const Case& c : {Case{ToastStyle::defaultStyle, "info.circle.fill", tint, tint},
                          Case{ToastStyle::success, "checkmark.circle.fill", dark.success, light.success},
                          Case{ToastStyle::error, "xmark.circle.fill", dark.destructive, light.destructive},
                          Case{ToastStyle::warning, "exclamationmark.triangle.fill", dark.warning, light.warning}}) {
        SCOPED_TRACE(c.symbol);
        EXPECT_EQ(toastIconName(c.style), c.symbol);
        EXPECT_EQ(toastColor(c.style, dark, tint), c.dark);
        EXPECT_EQ(toastColor(c.style, light, tint), c.light);
    }
    // Pins the dark palette's success colour to exact components, so a change to the palette fails
    // here as well as in the table above.
    EXPECT_EQ(toastColor(ToastStyle::success, dark, tint), Color::rgb(0.2, 0.78, 0.35));
}
