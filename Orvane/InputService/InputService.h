#pragma once

// The input service: the remap engine over the keyboards, driven by the app of the user who
// holds the seat's active session, over stream connections that speak the protocol of
// Protocol.h. Everything runs on one main loop. A connection's peer is known by its user id,
// which the caller took from the kernel (SO_PEERCRED), never from what the peer says.
//
// Least privilege: only the active user's connections may change anything, and only they hear
// hot keys, modifier changes and debug lines. When the active session changes, or its user's
// last connection goes, the engine stops (every key released, every keyboard let go) and
// forgets that user's configuration; a new user's keys are left alone until their app has
// pushed its own.

#include "Orvane/Engine/RemapEngine.h"
#include "Orvane/InputService/Protocol.h"
#include "Platform/EvdevInput.h"
#include "Platform/MainLoop.h"
#include "Platform/ModifierLockService.h"
#include "Platform/SeatSessions.h"
#include "Platform/UnifiedLog.h"
#include "Platform/Workspace.h"

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::inputservice {

struct InputServiceHosts {
    platform::MainLoop& loop;
    // The keyboards, the virtual keyboard and the desktop's lights.
    platform::EvdevInput& input;
    platform::SeatSessions& seats;
    platform::UnifiedLog& log;
};

class InputService {
public:
    // Unsent output a peer may leave unread before debug lines to it are dropped, and before
    // it is disconnected.
    static constexpr std::size_t kDebugBacklogLimit = 256 * 1024;
    static constexpr std::size_t kBacklogLimit = 1024 * 1024;

    explicit InputService(InputServiceHosts hosts);
    ~InputService();
    InputService(const InputService&) = delete;
    InputService& operator=(const InputService&) = delete;

    // Takes over `fd`, a connected stream socket whose peer runs as `user`.
    void addConnection(int fd, uid_t user);
    std::size_t connectionCount() const;
    std::size_t connectionCount(uid_t user) const;
    // Runs on the loop when the last connection has closed.
    void setIdleObserver(std::function<void()> observer) { idleObserver_ = std::move(observer); }

    bool engineRunning() const { return engine_->isRunning(); }
    const RemapEngineConfiguration& engineConfiguration() const { return engine_->configuration(); }

private:
    struct Connection;
    class FrontmostApplication;

    void onReadable(Connection& connection);
    void handle(Connection& connection, std::string_view payload);
    void apply(Connection& connection, Message message);
    void send(Connection& connection, const Message& message, bool droppable = false);
    void flushBacklog(Connection& connection);
    void close(Connection& connection, const char* why);
    void sweep();
    bool admitted(const Connection& connection) const;
    bool anyAdmitted() const;
    void onSessionChanged();
    void forgetUser();
    void reconcile();
    void broadcastStatus();
    StatusMessage statusFor(const Connection& connection) const;
    void onHidValue(const platform::HidValue& value);
    void forwardDebugLine(std::string line);

    InputServiceHosts hosts_;
    std::unique_ptr<FrontmostApplication> frontmost_;
    std::unique_ptr<platform::ModifierLockService> capsLock_;
    std::unique_ptr<RemapDebugLogSink> debugSink_;
    std::unique_ptr<RemapEngine> engine_;
    std::vector<std::unique_ptr<Connection>> connections_;
    bool sweepQueued_ = false;
    std::function<void()> idleObserver_;
    std::optional<uid_t> activeUser_;
    bool runRequested_ = false;
    bool configured_ = false;
    StopReason lastFailure_ = StopReason::none;

    // Hot keys and modifier changes, read from every keyboard's key values.
    std::unique_ptr<platform::HidManager> hidManager_;
    std::array<std::uint16_t, 256> linuxKeyOfUsage_{};  // keyboard usage page; 0 when none
    std::uint16_t fnLinuxKey_ = 0;
    std::uint64_t modifierFlags_ = 0;
    std::array<std::uint16_t, 16> heldModifiers_{};  // Linux keys of the modifiers held
    std::size_t heldModifierCount_ = 0;
};

}  // namespace orvane::inputservice
