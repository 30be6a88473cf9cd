#include "HotkeyKit/FnKeyMonitor.h"

#include "HotkeyKit/CarbonHotkeyMonitor.h"
#include "Platform/EventFlags.h"

#include <utility>

namespace hotkeykit {

namespace {

// The status a refused flags tap is reported with.
constexpr std::int32_t kTapRefusedStatus = -1;

}  // namespace

FnKeyMonitor::FnKeyMonitor(platform::MainLoop& loop, platform::HotkeyBinder& binder, const HotkeyLogger& logger)
    : loop_(loop), binder_(binder), logger_(logger) {}

FnKeyMonitor::~FnKeyMonitor() { stop(); }

void FnKeyMonitor::start(Handler handler) {
    if (isMonitoring_) {
        logger_.log(HotkeyLogLevel::warning, HotkeyLogCategory::system, "Fn key monitor already active");
        return;
    }
    handler_ = std::move(handler);
    // The tap lives no longer than this monitor, so its callback may hold `this`.
    auto tap = binder_.createFlagsTap([this](const platform::FlagsTapEvent& event) { handleTapEvent(event); });
    if (!tap) throw EventMonitorError::failedToCreateEventHandler(kTapRefusedStatus);
    tap_ = std::move(tap);
    tap_->setEnabled(true);
    isMonitoring_ = true;
    logger_.log(HotkeyLogLevel::info, HotkeyLogCategory::system, "Fn key monitor started");
}

void FnKeyMonitor::stop() {
    if (!isMonitoring_) return;
    if (tap_) tap_->setEnabled(false);
    tap_.reset();
    handler_ = nullptr;
    isMonitoring_ = false;
    logger_.log(HotkeyLogLevel::info, HotkeyLogCategory::system, "Fn key monitor stopped");
}

void FnKeyMonitor::handleTapEvent(const platform::FlagsTapEvent& event) {
    using Kind = platform::FlagsTapEvent::Kind;
    switch (event.kind) {
        case Kind::flagsChanged: break;
        case Kind::disabledByTimeout:
        case Kind::disabledByUserInput:
            // The service switched the tap off; without this no Fn change would arrive again.
            if (tap_) tap_->setEnabled(true);
            logger_.log(HotkeyLogLevel::warning, HotkeyLogCategory::system, "Fn key monitor tap re-enabled",
                        {{"reason", event.kind == Kind::disabledByTimeout ? "timeout" : "userInput"}});
            return;
    }

    bool pressed = (event.flags & platform::eventflags::function) != 0;
    // One exchange, so that of two monitors seeing the same change only one reports it.
    if (lastFnState_.exchange(pressed, std::memory_order_relaxed) == pressed) return;
    loop_.post([handler = handler_, pressed] {
        if (handler) handler(pressed);
    });
    logger_.log(HotkeyLogLevel::trace, HotkeyLogCategory::keyEvent, "Fn key state changed",
                {{"event", pressed ? "pressed" : "released"}});
}

}  // namespace hotkeykit
