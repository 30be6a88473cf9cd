#pragma once

// The input service: the remap engine over the keyboards, driven by the app of the user who
// holds the seat's active session, over stream connections that speak the protocol of
// Protocol.h. Everything runs on one main loop. A connection's peer is known by its user and
// process ids, which the caller took from the kernel (SO_PEERCRED), never from what the peer says.
//
// Least privilege. Every connection is a stranger until it controls the service:
// - a peer that is not the active user is refused at its first frame's header, before anything
//   of it is parsed, and closed after that frame or a few seconds of silence; such a user holds
//   one connection at a time, and some room is always kept for the active user;
// - of the active user's connections, the first to ask controls the service. Only the
//   controller may change anything, and only it hears hot keys, the Fn key and debug lines;
//   the others hear the status. Debug lines name typed keys, so they come only once the user
//   has said yes for that very process to the desktop's authority (polkit): no program of
//   theirs can say it for them, the controller included. Nor can a controller widen what it
//   hears by what it says: Right Alt counts as Alt (whose hot keys would report AltGr text)
//   only with that yes. When the controller goes, or the active session changes,
//   the engine stops (every key released, every keyboard let go) and forgets its configuration.
// Each connection is served one frame per wake-up, and a frame must arrive whole in time.

#include "Orvane/Engine/RemapEngine.h"
#include "Orvane/InputService/Protocol.h"
#include "Platform/EvdevInput.h"
#include "Platform/KeyRecordingConsent.h"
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
    // Whether the controller may hear the names of typed keys.
    platform::KeyRecordingConsent& consent;
};

struct PeerCredentials {
    uid_t user = 0;
    pid_t pid = 0;
    // When that process started (platform::processStartTime), read as it connected; 0 unknown.
    std::uint64_t startTime = 0;
};

class InputService {
public:
    // Unsent output a peer may leave unread before debug lines to it are dropped, and before
    // it is disconnected.
    static constexpr std::size_t kDebugBacklogLimit = 256 * 1024;
    static constexpr std::size_t kBacklogLimit = 1024 * 1024;
    // Connections at once, and the room no one but the active user may take.
    static constexpr std::size_t kMaxConnections = 64;
    static constexpr std::size_t kReservedForActiveUser = 8;
    static constexpr std::size_t kMaxConnectionsOfActiveUser = 4;
    static constexpr std::size_t kMaxConnectionsOfOtherUser = 1;
    // How long a peer that is not the active user may stay, and how long any frame may take to
    // arrive once it has begun.
    static constexpr platform::Nanoseconds kStrangerTimeout = std::chrono::seconds(3);
    static constexpr platform::Nanoseconds kFrameTimeout = std::chrono::seconds(5);
    // Bytes read from one connection per wake-up.
    static constexpr std::size_t kReadChunk = 16 * 1024;
    // The controller's frames taken before the keys read in the same turn, at most.
    static constexpr std::size_t kFramesBeforeKeys = 16;
    // Connection lines written per window; the rest are counted and said in one line.
    static constexpr std::size_t kConnectionLinesPerWindow = 10;
    static constexpr platform::Nanoseconds kConnectionLineWindow = std::chrono::seconds(10);
    // After a no, or a question withdrawn, the user is not asked again for this long: a program
    // in control cannot put question after question in front of them.
    static constexpr platform::Nanoseconds kConsentPause = std::chrono::seconds(30);

    explicit InputService(InputServiceHosts hosts);
    ~InputService();
    InputService(const InputService&) = delete;
    InputService& operator=(const InputService&) = delete;

    // Takes over `fd`, a connected stream socket whose peer is `peer`. A connection over the
    // limits is closed at once, and false returned.
    bool addConnection(int fd, PeerCredentials peer);
    std::size_t connectionCount() const;
    std::size_t connectionCount(uid_t user) const;
    // Runs on the loop when the last connection has closed.
    void setIdleObserver(std::function<void()> observer) { idleObserver_ = std::move(observer); }

    bool engineRunning() const { return engine_->isRunning(); }
    const RemapEngineConfiguration& engineConfiguration() const { return engine_->configuration(); }

private:
    struct Connection;
    class FrontmostApplication;

    bool hasRoomFor(uid_t user) const;
    bool onReadable(Connection& connection);
    void handle(Connection& connection, std::string_view payload);
    void takeControl(Connection& connection);
    void apply(Connection& connection, Message message);
    void refuse(Connection& connection, std::string_view why);
    void armDeadline(Connection& connection);
    void logConnection(std::string line);
    void send(Connection& connection, const Message& message, bool droppable = false);
    void flushBacklog(Connection& connection);
    void close(Connection& connection, const char* why);
    void sweep();
    bool admitted(const Connection& connection) const;
    void onSessionChanged();
    void forgetUser();
    void reconcile();
    void broadcastStatus();
    StatusMessage statusFor(const Connection& connection) const;
    void onHidValue(const platform::HidValue& value);
    void forwardDebugLine(std::string line);
    void wantKeyNames(bool wanted);
    void onConsent(platform::KeyRecordingConsent::Answer answer);
    // No question for kConsentPause from now.
    void pauseQuestions();
    // The question under way, if any, goes; the pause follows and `line` is logged.
    void withdrawQuestion(const std::string& line);
    // Lines of the user's consent (asked, allowed, refused, withdrawn): never left out.
    void logConsent(const std::string& line);
    // Whether Right Alt held may count as Alt for the controller: AltGr types text, which only
    // a controller the user lets hear typed keys may hear of.
    bool rightAltMayBeAlt() const;
    bool altGrHeldPrivately() const;
    void turnAwayWithStatus(int fd, PeerCredentials peer);
    void takeControllersWaitingFrame();

    InputServiceHosts hosts_;
    std::unique_ptr<FrontmostApplication> frontmost_;
    std::unique_ptr<platform::ModifierLockService> capsLock_;
    std::unique_ptr<RemapDebugLogSink> debugSink_;
    std::unique_ptr<RemapEngine> engine_;
    std::vector<std::unique_ptr<Connection>> connections_;
    Connection* controller_ = nullptr;
    bool sweepQueued_ = false;
    std::function<void()> idleObserver_;
    std::optional<uid_t> activeUser_;
    bool runRequested_ = false;
    bool configured_ = false;
    StopReason lastFailure_ = StopReason::none;
    // The controller's hot keys and modifier watch.
    std::vector<WatchedHotkey> hotkeys_;
    bool watchFlags_ = false;
    bool rightAltIsAlt_ = false;
    // The hot key reported pressed, whose release is still to be reported.
    std::optional<WatchedHotkey> pressedHotkey_;
    // The controller's debug lines: wanted, asked about, allowed. The question is withdrawn
    // when the controller goes or stops wanting them.
    KeyNames keyNames_ = KeyNames::off;
    std::unique_ptr<platform::KeyRecordingConsent::Request> consentRequest_;
    // No question before this time (monotonic nanoseconds), whoever controls.
    std::int64_t nextQuestionAt_ = 0;
    // Connection lines of the current window.
    std::int64_t lineWindowStart_ = 0;  // monotonic nanoseconds
    std::size_t linesInWindow_ = 0;
    std::size_t linesSuppressed_ = 0;

    // Hot keys and modifier changes, read from every keyboard's key values.
    std::unique_ptr<platform::HidManager> hidManager_;
    std::array<std::uint16_t, 256> linuxKeyOfUsage_{};  // keyboard usage page; 0 when none
    std::uint16_t fnLinuxKey_ = 0;
    std::uint64_t modifierFlags_ = 0;
    // The Fn state last told to the controller.
    std::uint64_t toldFunctionFlag_ = 0;
    std::array<std::uint16_t, 16> heldModifiers_{};  // Linux keys of the modifiers held, Fn aside
    std::size_t heldModifierCount_ = 0;
};

}  // namespace orvane::inputservice
