/*
 * Reads and sets Caps Lock through the X keyboard extension. connect confirms that the extension
 * is present, and each connection then locks or unlocks the Lock modifier of the core keyboard and
 * reads the locked modifiers back. Every call first checks that the display is still connected and
 * runs its request under the display's error check.
 */
#include "Platform/X11ModifierLockService.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace platform {

namespace {

class X11ModifierLockConnection final : public ModifierLockConnection {
public:
    explicit X11ModifierLockConnection(X11Display& display) : display_(display) {}

    ModifierLockStatus setCapsLockState(bool on) override {
        if (!display_.connected()) return kModifierLockFailedStatus;
        Display* d = display_.handle();
        // The second argument picks which modifiers change and the third gives their new locked
        // state, so only Lock is touched.
        int error = display_.checked([&] { XkbLockModifiers(d, XkbUseCoreKbd, LockMask, on ? LockMask : 0); });
        return error == 0 ? kModifierLockSuccess : kModifierLockFailedStatus;
    }

    bool capsLockState() const override {
        if (!display_.connected()) return false;
        XkbStateRec state{};
        Status status = BadImplementation;
        // Both an X error and a status other than Success read as off.
        if (display_.checked([&] { status = XkbGetState(display_.handle(), XkbUseCoreKbd, &state); }) != 0) return false;
        return status == Success && (state.locked_mods & LockMask) != 0;
    }

private:
    X11Display& display_;
};

}  // namespace

std::unique_ptr<ModifierLockConnection> X11ModifierLockService::connect() {
    if (!display_.connected()) return nullptr;
    // major and minor go in as the version this build was made against; XkbQueryExtension fails
    // when the server lacks the extension or its version does not fit.
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(display_.handle(), &opcode, &event, &error, &major, &minor)) return nullptr;
    return std::make_unique<X11ModifierLockConnection>(display_);
}

}  // namespace platform
