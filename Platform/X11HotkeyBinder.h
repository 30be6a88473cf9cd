#pragma once

#include "Platform/HotkeyBinder.h"
#include "Platform/UnifiedLog.h"
#include "Platform/X11Display.h"
#include "Platform/X11KeyGrabs.h"

#include <map>
#include <memory>

namespace platform {

// Global hot keys on an X display: each client's bindings are key grabs on the root window
// (see X11KeyGrabs), reported to that client's handler on the loop. The flags tap is refused:
// Fn on its own never reaches the X server, so there is nothing to watch.
class X11HotkeyBinder final : public HotkeyBinder {
public:
    X11HotkeyBinder(X11Display& display, UnifiedLog& log);
    ~X11HotkeyBinder() override;
    X11HotkeyBinder(const X11HotkeyBinder&) = delete;
    X11HotkeyBinder& operator=(const X11HotkeyBinder&) = delete;

    std::unique_ptr<HotkeyClient> createClient() override;
    // Always nullptr; the first refusal says why in the log.
    std::unique_ptr<FlagsTap> createFlagsTap(FlagsHandler handler) override;

private:
    class Client;
    void dispatch(X11KeyGrabs::Owner owner, std::uint32_t id, bool pressed);

    X11Display& display_;
    UnifiedLog& log_;
    X11KeyGrabs grabs_;
    std::map<X11KeyGrabs::Owner, HotkeyClient::Handler> handlers_;
    X11KeyGrabs::Owner nextClient_ = 1;
    bool toldFlagsTapRefusal_ = false;
    // Clients check this before touching the binder.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
