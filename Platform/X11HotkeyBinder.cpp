/*
 * Gives each client from createClient its own owner number: its grabs live in grabs_ under that
 * number and its handler in handlers_. When X11KeyGrabs reports a grabbed key going down or up,
 * dispatch finds that owner's handler and calls it. Clients share alive_ with the binder, so a
 * client that outlives the binder answers every call with a status and its destructor touches
 * nothing.
 */
#include "Platform/X11HotkeyBinder.h"

#include <utility>

namespace platform {

class X11HotkeyBinder::Client final : public HotkeyClient {
public:
    Client(X11HotkeyBinder& binder, X11KeyGrabs::Owner number)
        : binder_(binder), number_(number), alive_(binder.alive_) {}
    ~Client() override {
        // The binder, with its handlers_ and grabs_, is already destroyed.
        if (!*alive_) return;
        binder_.handlers_.erase(number_);
        binder_.grabs_.ungrabAll(number_);
    }

    HotkeyStatus installHandler(Handler handler) override {
        // Refused while the X server is gone, so no handler is kept for keys that cannot arrive.
        if (!*alive_ || !binder_.display_.connected()) return kHotkeyServiceUnavailableStatus;
        binder_.handlers_[number_] = std::move(handler);
        return kHotkeyNoError;
    }
    void removeHandler() override {
        if (*alive_) binder_.handlers_.erase(number_);
    }
    HotkeyStatus bind(std::uint32_t id, std::uint32_t keyCode, std::uint32_t modifiers) override {
        if (!*alive_) return kHotkeyServiceUnavailableStatus;
        return binder_.grabs_.grab(number_, id, keyCode, modifiers);
    }
    HotkeyStatus unbind(std::uint32_t id) override {
        if (!*alive_) return kHotkeyEventNotHandledStatus;
        return binder_.grabs_.ungrab(number_, id);
    }

private:
    X11HotkeyBinder& binder_;
    X11KeyGrabs::Owner number_;
    std::shared_ptr<bool> alive_;
};

X11HotkeyBinder::X11HotkeyBinder(X11Display& display, UnifiedLog& log)
    : display_(display),
      log_(log),
      grabs_(display, [this](X11KeyGrabs::Owner owner, std::uint32_t id, bool pressed) { dispatch(owner, id, pressed); }) {}

X11HotkeyBinder::~X11HotkeyBinder() { *alive_ = false; }

std::unique_ptr<HotkeyClient> X11HotkeyBinder::createClient() { return std::make_unique<Client>(*this, nextClient_++); }

// Never available here; the refusal is logged only on the first request, later ones just get
// nullptr.
std::unique_ptr<FlagsTap> X11HotkeyBinder::createFlagsTap(FlagsHandler) {
    if (!toldFlagsTapRefusal_) {
        toldFlagsTapRefusal_ = true;
        log_.write(std::string(kX11LogSubsystem), std::string(kX11LogCategory), LogLevel::defaultLevel,
                   "Fn on its own cannot be a global shortcut: the Fn key never reaches the X server");
    }
    return nullptr;
}

void X11HotkeyBinder::dispatch(X11KeyGrabs::Owner owner, std::uint32_t id, bool pressed) {
    auto it = handlers_.find(owner);
    // A key of an owner without a handler, or with an empty one, is dropped.
    if (it == handlers_.end() || !it->second) return;
    // Copied: the handler may remove itself, or its client, while it runs.
    auto handler = it->second;
    handler(id, pressed);
}

}  // namespace platform
