#pragma once

#include "Platform/HotkeyBinder.h"
#include "Platform/X11Display.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// The refusal for a key the keyboard map has no key for (the hot-key service's parameter error).
inline constexpr HotkeyStatus kHotkeyKeyNotOnKeyboardStatus = -50;

// Global hot keys as passive key grabs on the root window. Each binding belongs to an owner
// (a client of the binder) under that owner's id. A combination is grabbed once for every
// state of Caps Lock and Num Lock, so the locks never stop a hot key from working.
// Presses and releases are reported while the display's events are dispatched, on the loop;
// the auto-repeat of a held combination is not reported.
class X11KeyGrabs {
public:
    using Owner = std::uint64_t;
    using Report = std::function<void(Owner owner, std::uint32_t id, bool pressed)>;

    X11KeyGrabs(X11Display& display, Report report);
    // Releases every grab.
    ~X11KeyGrabs();
    X11KeyGrabs(const X11KeyGrabs&) = delete;
    X11KeyGrabs& operator=(const X11KeyGrabs&) = delete;

    // kHotkeyExistsStatus when the owner already uses `id`, when the combination is already
    // grabbed (by any owner, or by another program), kHotkeyKeyNotOnKeyboardStatus when no key
    // of the keyboard map types the key, kHotkeyServiceUnavailableStatus when the server refuses
    // otherwise or is gone.
    HotkeyStatus grab(Owner owner, std::uint32_t id, std::uint32_t keyCode, std::uint32_t modifiers);
    // kHotkeyEventNotHandledStatus when the owner holds no binding `id`.
    HotkeyStatus ungrab(Owner owner, std::uint32_t id);
    void ungrabAll(Owner owner);

    // The server's modifier masks the hot-key modifier bits become (Shift, Control, Alt,
    // Super); 0 for bits that name none.
    unsigned int modifierMask(std::uint32_t modifiers) const;

private:
    struct Grab {
        Owner owner = 0;
        std::uint32_t id = 0;
        unsigned int keycode = 0;
        unsigned int mask = 0;
        // As grabbed: the Num Lock modifier may move before they are released.
        std::vector<unsigned int> variants;
        bool pressed = false;
    };

    void readModifierMasks();
    std::vector<unsigned int> lockVariants(unsigned int mask) const;
    void release(const Grab& grab);
    void handle(const _XEvent& event);

    X11Display& display_;
    Report report_;
    std::uint64_t listener_ = 0;
    std::vector<Grab> grabs_;
    unsigned int altMask_ = 0;
    unsigned int superMask_ = 0;
    unsigned int numLockMask_ = 0;
};

}  // namespace platform
