#include "Orvane/InputService/FallbackHotkeyBinder.h"

#include "HotkeyKit/CarbonHotkeyMonitor.h"
#include "Orvane/InputService/Protocol.h"

#include <algorithm>

namespace orvane::inputservice {

class FallbackHotkeyBinder::Client final : public platform::HotkeyClient {
public:
    Client(FallbackHotkeyBinder& owner)
        : owner_(owner), service_(owner.service_.createClient()), fallback_(owner.fallback_.createClient()) {
        owner_.clients_.push_back(this);
    }
    ~Client() override { std::erase(owner_.clients_, this); }

    platform::HotkeyStatus installHandler(Handler handler) override {
        handler_ = std::move(handler);
        auto forward = [this](std::uint32_t id, bool pressed) {
            if (handler_) handler_(id, pressed);
        };
        auto status = service_->installHandler(forward);
        if (status != platform::kHotkeyNoError) return status;
        // The display's binder may be unavailable (no display); the service's alone will do.
        fallback_->installHandler(forward);
        return platform::kHotkeyNoError;
    }
    void removeHandler() override {
        handler_ = nullptr;
        service_->removeHandler();
        fallback_->removeHandler();
    }
    platform::HotkeyStatus bind(std::uint32_t id, std::uint32_t keyCode, std::uint32_t modifiers) override {
        if (std::any_of(bindings_.begin(), bindings_.end(), [id](const Binding& b) { return b.id == id; }))
            return platform::kHotkeyExistsStatus;
        // The same rule whichever side serves it, so a shortcut does not work only while the
        // service is away.
        if (keyCode > 0xFFFF || !hotkeykit::watchableHotkey(std::uint16_t(keyCode), modifiers))
            return platform::kHotkeyCouldSpellTextStatus;
        auto status = active().bind(id, keyCode, modifiers);
        // Without a display there is no stand-in: the binding waits for the service, which
        // will serve it as soon as it lets this user in. A combination someone holds is refused.
        if (!owner_.useService_ && status == platform::kHotkeyServiceUnavailableStatus) status = platform::kHotkeyNoError;
        if (status == platform::kHotkeyNoError) bindings_.push_back(Binding{id, keyCode, modifiers});
        return status;
    }
    platform::HotkeyStatus unbind(std::uint32_t id) override {
        auto found = std::find_if(bindings_.begin(), bindings_.end(), [id](const Binding& b) { return b.id == id; });
        if (found == bindings_.end()) return platform::kHotkeyEventNotHandledStatus;
        bindings_.erase(found);
        return active().unbind(id);
    }

    void moveBindings(bool toService) {
        auto& from = toService ? *fallback_ : *service_;
        auto& to = toService ? *service_ : *fallback_;
        for (const auto& binding : bindings_) {
            from.unbind(binding.id);
            // A combination the other side refuses stays recorded and moves back later.
            to.bind(binding.id, binding.keyCode, binding.modifiers);
        }
    }

private:
    struct Binding {
        std::uint32_t id;
        std::uint32_t keyCode;
        std::uint32_t modifiers;
    };
    platform::HotkeyClient& active() { return owner_.useService_ ? *service_ : *fallback_; }

    FallbackHotkeyBinder& owner_;
    std::unique_ptr<platform::HotkeyClient> service_;
    std::unique_ptr<platform::HotkeyClient> fallback_;
    Handler handler_;
    std::vector<Binding> bindings_;
};

FallbackHotkeyBinder::FallbackHotkeyBinder(InputServiceClient& service, platform::HotkeyBinder& fallback)
    : service_(service), fallback_(fallback), useService_(service.controls()) {
    service_.setControlObserver([this](bool controls) { switchTo(controls); });
}

FallbackHotkeyBinder::~FallbackHotkeyBinder() { service_.setControlObserver({}); }

std::unique_ptr<platform::HotkeyClient> FallbackHotkeyBinder::createClient() { return std::make_unique<Client>(*this); }

std::unique_ptr<platform::FlagsTap> FallbackHotkeyBinder::createFlagsTap(FlagsHandler handler) {
    return service_.createFlagsTap(std::move(handler));
}

void FallbackHotkeyBinder::switchTo(bool useService) {
    if (useService == useService_) return;
    useService_ = useService;
    for (auto* client : clients_) client->moveBindings(useService);
}

}  // namespace orvane::inputservice
