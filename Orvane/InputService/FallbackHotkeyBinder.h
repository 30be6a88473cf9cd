#pragma once

// Hot keys from the input service while it lets this user in, from another binder (the
// display's) while it does not. Each binding lives on exactly one of the two at a time, so a
// press is never reported twice; when the service comes or goes, every binding moves across.
// Flags taps (the Fn watch) always go to the service: the display never sees Fn.

#include "Orvane/InputService/InputServiceClient.h"
#include "Platform/HotkeyBinder.h"

#include <memory>
#include <vector>

namespace orvane::inputservice {

class FallbackHotkeyBinder final : public platform::HotkeyBinder {
public:
    // Both must outlive this binder and its clients.
    FallbackHotkeyBinder(InputServiceClient& service, platform::HotkeyBinder& fallback);
    ~FallbackHotkeyBinder() override;
    FallbackHotkeyBinder(const FallbackHotkeyBinder&) = delete;
    FallbackHotkeyBinder& operator=(const FallbackHotkeyBinder&) = delete;

    std::unique_ptr<platform::HotkeyClient> createClient() override;
    std::unique_ptr<platform::FlagsTap> createFlagsTap(FlagsHandler handler) override;

    bool usesService() const { return useService_; }

private:
    class Client;
    void switchTo(bool useService);

    InputServiceClient& service_;
    platform::HotkeyBinder& fallback_;
    bool useService_ = false;
    std::vector<Client*> clients_;
};

}  // namespace orvane::inputservice
