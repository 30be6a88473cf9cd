/*
 * Turns hot-key bindings into passive X key grabs on the root window, and turns the resulting key
 * events back into reports for each binding's owner. grab resolves a virtual key code to a keycode
 * through the keysym tables and maps the hot-key modifier bits to server masks found by
 * readModifierMasks. It then grabs once per Caps Lock and Num Lock variant, and records a Grab
 * only when every variant succeeded. ungrab and ungrabAll drop the record first and then release
 * its variants; the destructor releases whatever is left. handle, registered as a display listener
 * by the constructor, refreshes the keyboard map on MappingNotify and otherwise matches key
 * presses and releases against grabs_, using each Grab's pressed flag to skip repeats and to pair
 * a release with its press.
 */
#include "Platform/X11KeyGrabs.h"

#include "Platform/X11KeySymbols.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// Only these bits of an event's state can match a grab's mask, so pointer-button bits and higher
// bits are dropped; Lock is not among them because no stored mask holds it.
constexpr unsigned int kModifierBits = ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;

}  // namespace

X11KeyGrabs::X11KeyGrabs(X11Display& display, Report report) : display_(display), report_(std::move(report)) {
    // Read before any grab, since modifierMask and lockVariants depend on the masks it sets.
    readModifierMasks();
    // A held combination then repeats as presses only, instead of release-press pairs that
    // would read as the user letting go.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display_.handle(), True, &supported);
    // The listener captures this, so it must go before the object does; the destructor removes it
    // first.
    listener_ = display_.addListener([this](const XEvent& event) { handle(event); });
}

X11KeyGrabs::~X11KeyGrabs() {
    display_.removeListener(listener_);
    // Once the listener is gone no event can reach handle; without a connection there is nothing
    // left to ungrab.
    if (grabs_.empty() || !display_.connected()) return;
    Display* d = display_.handle();
    display_.checked([&] {
        for (const auto& grab : grabs_) {
            for (auto variant : grab.variants) XUngrabKey(d, int(grab.keycode), variant, DefaultRootWindow(d));
        }
    });
}

void X11KeyGrabs::readModifierMasks() {
    Display* d = display_.handle();
    XModifierKeymap* map = XGetModifierMapping(d);
    // Without a modifier map the previous masks stay, which on the first call are the zero
    // initialisers.
    if (!map) return;
    // Returns the bit of the first of the eight modifier rows that lists the symbol's keycode. For
    // example, Num Lock found in row 4 gives 1 << 4 = Mod2Mask. It returns 0 when the symbol has
    // no keycode or its key is in no row.
    auto maskOf = [&](KeySym symbol) -> unsigned int {
        ::KeyCode code = XKeysymToKeycode(d, symbol);
        if (code == 0) return 0;
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int k = 0; k < map->max_keypermod; ++k) {
                if (map->modifiermap[modifier * map->max_keypermod + k] == code) return 1u << modifier;
            }
        }
        return 0;
    };
    // Tries the symbols in order and falls back to the usual bit when none is bound to a modifier.
    // Num Lock has no fallback, so without it numLockMask_ is 0 and lockVariants yields fewer
    // masks.
    auto firstOf = [&](std::initializer_list<KeySym> symbols, unsigned int fallback) {
        for (auto symbol : symbols) {
            if (auto mask = maskOf(symbol)) return mask;
        }
        return fallback;
    };
    altMask_ = firstOf({XK_Alt_L, XK_Alt_R, XK_Meta_L}, Mod1Mask);
    superMask_ = firstOf({XK_Super_L, XK_Super_R}, Mod4Mask);
    numLockMask_ = maskOf(XK_Num_Lock);
    XFreeModifiermap(map);
}

// Caps Lock and Num Lock never appear in the result; lockVariants adds them for grabbing and
// handle strips them from events.
unsigned int X11KeyGrabs::modifierMask(std::uint32_t modifiers) const {
    unsigned int mask = 0;
    if (modifiers & hotkeymods::shift) mask |= ShiftMask;
    if (modifiers & hotkeymods::control) mask |= ControlMask;
    if (modifiers & hotkeymods::option) mask |= altMask_;
    if (modifiers & hotkeymods::command) mask |= superMask_;
    return mask;
}

// Builds up to four masks, dropping duplicates. With Num Lock on Mod2 and mask ControlMask (4) the
// list is {4, 6, 20, 22}. With numLockMask_ 0 the candidates {m, m|Lock, m, m|Lock} shrink to two.
std::vector<unsigned int> X11KeyGrabs::lockVariants(unsigned int mask) const {
    std::vector<unsigned int> variants;
    for (unsigned int locks : {0u, unsigned(LockMask), numLockMask_, LockMask | numLockMask_}) {
        unsigned int variant = mask | locks;
        if (std::find(variants.begin(), variants.end(), variant) == variants.end()) variants.push_back(variant);
    }
    return variants;
}

HotkeyStatus X11KeyGrabs::grab(Owner owner, std::uint32_t id, std::uint32_t keyCode, std::uint32_t modifiers) {
    if (!display_.connected()) return kHotkeyServiceUnavailableStatus;
    auto sameId = [&](const Grab& g) { return g.owner == owner && g.id == id; };
    // An owner's ids must be unique; this is checked before anything is sent to the server.
    if (std::any_of(grabs_.begin(), grabs_.end(), sameId)) return kHotkeyExistsStatus;

    Display* d = display_.handle();
    unsigned int keycode = 0;
    // The primary keysym wins; the fallback is looked up only when the primary is NoSymbol or has
    // no keycode on this keyboard.
    for (KeySym symbol : {KeySym(x11KeysymForVirtualKey(keyCode)), KeySym(x11FallbackKeysymForVirtualKey(keyCode))}) {
        if (symbol != NoSymbol && keycode == 0) keycode = XKeysymToKeycode(d, symbol);
    }
    if (keycode == 0) return kHotkeyKeyNotOnKeyboardStatus;
    unsigned int mask = modifierMask(modifiers);
    auto sameKeys = [&](const Grab& g) { return g.keycode == keycode && g.mask == mask; };
    // Two records with the same key and mask would both match one event in handle, where only the
    // first found is reported, so a second is refused whatever its owner.
    if (std::any_of(grabs_.begin(), grabs_.end(), sameKeys)) return kHotkeyExistsStatus;

    Window root = DefaultRootWindow(d);
    auto variants = lockVariants(mask);
    // All variants go under one check, so a single error code stands for the whole batch.
    int error = display_.checked([&] {
        for (auto variant : variants) XGrabKey(d, int(keycode), variant, root, False, GrabModeAsync, GrabModeAsync);
    });
    if (error != 0) {
        // Undo the variants that did take; ungrabbing one another client holds does nothing.
        display_.checked([&] {
            for (auto variant : variants) XUngrabKey(d, int(keycode), variant, root);
        });
        // BadAccess means another client already holds a passive grab on that key and mask.
        return error == BadAccess ? kHotkeyExistsStatus : kHotkeyServiceUnavailableStatus;
    }
    // Recorded only after every variant took, with pressed starting false.
    grabs_.push_back({owner, id, keycode, mask, std::move(variants), false});
    return kHotkeyNoError;
}

HotkeyStatus X11KeyGrabs::ungrab(Owner owner, std::uint32_t id) {
    auto it = std::find_if(grabs_.begin(), grabs_.end(), [&](const Grab& g) { return g.owner == owner && g.id == id; });
    if (it == grabs_.end()) return kHotkeyEventNotHandledStatus;
    // The record leaves the table even when release can send nothing because the display has
    // disconnected.
    Grab removed = *it;
    grabs_.erase(it);
    release(removed);
    return kHotkeyNoError;
}

void X11KeyGrabs::ungrabAll(Owner owner) {
    std::vector<Grab> removed;
    for (const auto& grab : grabs_) {
        if (grab.owner == owner) removed.push_back(grab);
    }
    // Matching grabs are copied out before the erase so their variants can still be released
    // afterwards.
    std::erase_if(grabs_, [&](const Grab& g) { return g.owner == owner; });
    for (const auto& grab : removed) release(grab);
}

void X11KeyGrabs::release(const Grab& grab) {
    // A lost connection takes the server's passive grabs with it, so there is nothing to send.
    if (!display_.connected()) return;
    Display* d = display_.handle();
    display_.checked([&] {
        for (auto variant : grab.variants) XUngrabKey(d, int(grab.keycode), variant, DefaultRootWindow(d));
    });
}

void X11KeyGrabs::handle(const XEvent& event) {
    if (event.type == MappingNotify) {
        XMappingEvent mapping = event.xmapping;
        // Updates Xlib's cached keyboard map so later keysym lookups see the new layout. Existing
        // grabs keep the keycodes they were made with, and only a modifier change needs the masks
        // reread.
        XRefreshKeyboardMapping(&mapping);
        if (mapping.request == MappingModifier) readModifierMasks();
        return;
    }
    if (event.type != KeyPress && event.type != KeyRelease) return;
    const bool pressed = event.type == KeyPress;
    // Example: Control held with Caps Lock and Num Lock (Mod2) on gives state 4|2|16 = 22, which
    // reduces to 4 and so matches a grab stored with mask ControlMask.
    const unsigned int state = event.xkey.state & kModifierBits & ~(unsigned(LockMask) | numLockMask_);
    // A release belongs to the combination that went down, whatever modifiers are still held.
    auto it = std::find_if(grabs_.begin(), grabs_.end(), [&](const Grab& g) {
        return g.keycode == event.xkey.keycode && (pressed ? g.mask == state : g.pressed);
    });
    // With detectable auto-repeat a held key sends repeated presses with no release between them,
    // and a repeated press finds its grab already pressed.
    if (it == grabs_.end() || it->pressed == pressed) return;  // not ours, or auto-repeat
    // Set before the report, so a report that grabs again sees the key as down; a release then
    // still pairs with it.
    it->pressed = pressed;
    // Copied out: the report may unbind, which changes the table.
    Owner owner = it->owner;
    std::uint32_t id = it->id;
    // With no report set, pressed is still kept in step.
    if (report_) report_(owner, id, pressed);
}

}  // namespace platform
