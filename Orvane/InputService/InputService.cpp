/*
 * Serves the input service's side of a local socket. It accepts connections, caps how many each
 * user may hold, and times out or turns away any connection whose user does not hold the seat's
 * active session. It reads one length-framed message at a time and lets one admitted connection at
 * a time become the controller. The controller's configuration, run request, frontmost application
 * and hot keys drive a RemapEngine; reconcile() brings the engine and the HID manager in line with
 * that state after each change, and broadcastStatus() sends each open connection its own status
 * whenever that status changes. Raw HID values become hot-key and Fn-flag messages for the
 * controller, and debug lines that name typed keys reach it only after consent given through
 * hosts_.consent.
 */
#include "Orvane/InputService/InputService.h"

#include "Platform/EvdevModifierLockService.h"
#include "Platform/HotkeyBinder.h"
#include "Platform/LinuxKeyTable.h"
#include "Platform/LocalService.h"
#include "Platform/ProcessIdentity.h"

#include <linux/input.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace orvane::inputservice {

namespace linuxinput = platform::linuxinput;

// The frontmost application as the active user's app last reported it.
class InputService::FrontmostApplication final : public platform::Workspace {
public:
    std::optional<std::string> frontmostApplicationBundleIdentifier() const override { return identifier; }
    bool readFrontmostApplicationBundleIdentifier(std::string& into) const override {
        if (!identifier) return false;
        into.assign(*identifier);
        return true;
    }
    // Only the frontmost identifier is known here: the application lists come back empty and
    // opening an address always fails.
    std::vector<platform::RunningApplication> runningApplications() const override { return {}; }
    std::vector<platform::InstalledApplication> installedApplications() const override { return {}; }
    bool openAddress(const std::string&) override { return false; }

    // Set by a FrontmostMessage from the controller and cleared by forgetUser.
    std::optional<std::string> identifier;
};

// One accepted socket. It stays in connections_ after close() has marked it closed, and only
// sweep() erases it, so the raw pointers held by callbacks queued in the same turn stay valid.
struct InputService::Connection {
    int fd = -1;
    PeerCredentials peer;
    platform::MainLoop::Token watch;
    platform::MainLoop::Token retry;
    // A stranger's time to leave, or the unfinished frame's time to arrive.
    platform::MainLoop::Token deadline;
    FrameReader reader;
    // Encoded bytes the socket has not yet taken. While it is non-empty, new frames are appended
    // behind it so their order is kept.
    std::string backlog;
    // The last status sent, so that broadcastStatus skips connections whose view has not changed.
    std::optional<StatusMessage> lastStatus;
    bool closed = false;
};

namespace {

std::string describe(const PeerCredentials& peer) {
    // For example "user 1000 (pid 42)".
    return "user " + std::to_string(peer.user) + " (pid " + std::to_string(peer.pid) + ")";
}

// The program the user is asked about: its executable where this service may read it, else the
// name the process gives itself, marked as such.
std::string programOf(const PeerCredentials& peer) {
    // The process is identified by pid, user and start time, not by pid alone.
    if (auto executable = platform::processExecutable({peer.pid, peer.user, peer.startTime})) return *executable;
    auto name = platform::processName(peer.pid).value_or("?");
    return "the program that calls itself \"" + name + "\" (pid " + std::to_string(peer.pid) + ")";
}

}  // namespace

InputService::InputService(InputServiceHosts hosts)
    : hosts_(std::move(hosts)),
      frontmost_(std::make_unique<FrontmostApplication>()),
      capsLock_(std::make_unique<platform::EvdevModifierLockService>(hosts_.input)) {
    // The engine needs the debug sink, the frontmost view and the caps lock service, so all three
    // are built before it.
    debugSink_ = std::make_unique<RemapDebugLogSink>([this](std::string line) { forwardDebugLine(std::move(line)); },
                                                     "the app's debug log");
    engine_ = std::make_unique<RemapEngine>(RemapEngineServices{hosts_.loop, hosts_.input, hosts_.input, *capsLock_,
                                                                *frontmost_, hosts_.log, *debugSink_});
    engine_->setRunningObserver([this](bool) { broadcastStatus(); });
    // Builds the map from keyboard-page usage to Linux key, skipping usages beyond the array. A
    // KEY_FN entry on any other page sets fnLinuxKey_, which onHidValue uses for page 0xFF, usage
    // 0x03.
    for (const auto& entry : linuxinput::keyTable()) {
        if (entry.usagePage == platform::kHidKeyboardUsagePage && entry.usage < linuxKeyOfUsage_.size())
            linuxKeyOfUsage_[entry.usage] = entry.linuxKey;
        else if (entry.linuxKey == KEY_FN)
            fnLinuxKey_ = entry.linuxKey;
    }
    activeUser_ = hosts_.seats.activeUser();
    hosts_.seats.setObserver([this] { onSessionChanged(); });
    hosts_.input.setKeyboardsNotTappedObserver([this] { broadcastStatus(); });
    hosts_.input.setCapsLockObserver([this] { broadcastStatus(); });
    hosts_.input.setBeforeKeysObserver([this] { takeControllersWaitingFrame(); });
}

InputService::~InputService() {
    // Observers are cleared first so that no callback reaches a service that is partly torn down.
    hosts_.input.setBeforeKeysObserver({});
    hosts_.input.setCapsLockObserver({});
    hosts_.input.setKeyboardsNotTappedObserver({});
    hosts_.seats.setObserver({});
    engine_->setRunningObserver({});
    // Stopped and gone while the connections its last lines go to still exist.
    engine_->stop();
    engine_.reset();
    hidManager_.reset();
    // These connections never went through close(), so their timers are cancelled and their
    // sockets closed directly, without a log line.
    for (auto& connection : connections_) {
        hosts_.loop.cancel(connection->watch);
        hosts_.loop.cancel(connection->retry);
        hosts_.loop.cancel(connection->deadline);
        if (connection->fd >= 0) ::close(connection->fd);
    }
}

// ---- Connections ----

bool InputService::hasRoomFor(uid_t user) const {
    // Every newcomer is first capped by kMaxConnections over all open connections.
    std::size_t all = connectionCount();
    if (all >= kMaxConnections) return false;
    // The active user is limited only by its own per-user cap.
    if (activeUser_ == user) return connectionCount(user) < kMaxConnectionsOfActiveUser;
    // All other users share kMaxConnections - kReservedForActiveUser places, so strangers can
    // never fill the places kept for the active user; each of them also has its own smaller
    // per-user cap.
    std::size_t others = std::size_t(std::count_if(connections_.begin(), connections_.end(), [this](const auto& c) {
        return !c->closed && activeUser_ != c->peer.user;
    }));
    return others < kMaxConnections - kReservedForActiveUser && connectionCount(user) < kMaxConnectionsOfOtherUser;
}

bool InputService::addConnection(int fd, PeerCredentials peer) {
    if (!hasRoomFor(peer.user)) {
        logConnection("connection of " + describe(peer) + " refused: no room");
        // The active user's app learns who holds the service even when that one's programs fill
        // the user's places: it can say so, not wait unheard.
        if (activeUser_ == peer.user) turnAwayWithStatus(fd, peer);
        else ::close(fd);
        return false;
    }
    // If F_GETFL fails, the socket stays blocking, but every recv and send here passes
    // MSG_DONTWAIT anyway.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connection->peer = peer;
    // The callback captures the raw pointer; close() cancels the watch before sweep() can free the
    // Connection.
    Connection* raw = connection.get();
    connection->watch = hosts_.loop.watchReadable(fd, [this, raw] { onReadable(*raw); });
    connections_.push_back(std::move(connection));
    // A stranger gets its deadline from the moment it connects.
    armDeadline(*raw);
    // lastStatus is still empty, so the newcomer always receives its first status here.
    broadcastStatus();
    return true;
}

void InputService::turnAwayWithStatus(int fd, PeerCredentials peer) {
    // A throwaway Connection is never controller_, so the status it yields shows the peer as
    // admitted but not controlling.
    Connection newcomer;
    newcomer.peer = peer;
    auto frame = encode(statusFor(newcomer));
    // One small frame into a fresh socket's empty buffer: it fits, or the peer hears nothing.
    [[maybe_unused]] auto sent = ::send(fd, frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    ::close(fd);
}

std::size_t InputService::connectionCount() const {
    // Closed connections that are waiting for sweep() no longer count against any limit.
    return std::size_t(std::count_if(connections_.begin(), connections_.end(),
                                     [](const auto& c) { return !c->closed; }));
}

std::size_t InputService::connectionCount(uid_t user) const {
    return std::size_t(std::count_if(connections_.begin(), connections_.end(),
                                     [user](const auto& c) { return !c->closed && c->peer.user == user; }));
}

// Keeps at most one deadline per connection. The stranger timeout takes precedence over the frame
// timeout, and an admitted connection with no partial frame has no deadline at all.
void InputService::armDeadline(Connection& connection) {
    hosts_.loop.cancel(connection.deadline);
    connection.deadline = {};
    const char* why = nullptr;
    platform::Nanoseconds after{};
    if (!admitted(connection)) {
        why = "not the active user";
        after = kStrangerTimeout;
    } else if (connection.reader.pending() > 0) {
        why = "frame not finished in time";
        after = kFrameTimeout;
    }
    if (why == nullptr) return;
    Connection* raw = &connection;
    connection.deadline = hosts_.loop.postAfter(after, [this, raw, why] {
        raw->deadline = {};
        close(*raw, why);
    });
}

bool InputService::onReadable(Connection& connection) {
    // One frame's bytes at most, and at most a chunk of them: a second frame waits in the
    // socket for a later turn, and the keyboards are served in between. True when a whole
    // frame was handled.
    char buffer[kReadChunk];
    std::size_t budget = sizeof buffer;
    while (!connection.closed && budget > 0) {
        // Never asks for more than the current frame still needs, so the bytes of the next frame
        // stay in the socket.
        std::size_t wanted = std::min(connection.reader.wanted(), budget);
        ssize_t got = ::recv(connection.fd, buffer, wanted, MSG_DONTWAIT);
        if (got == 0) {
            // A frame cut short by the peer's end was never whole: nothing of it applies.
            close(connection, "peer closed");
            return false;
        }
        if (got < 0) {
            // An interrupted recv is retried within the same budget; EAGAIN means the socket is
            // dry, and any other error closes the connection.
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) close(connection, "read failed");
            return false;
        }
        budget -= std::size_t(got);
        // Checked before append, so it is true when these bytes start a new frame; the frame timer
        // is armed from that point.
        bool frameBegins = connection.reader.pending() == 0;
        connection.reader.append(buffer, std::size_t(got));
        std::string_view payload;
        auto result = connection.reader.next(payload);
        if (result == FrameReader::Result::broken) {
            refuse(connection, connection.reader.error());
            close(connection, "broken stream");
            return false;
        }
        // A stranger is turned away by the header alone: nothing it sends is ever parsed.
        if (!admitted(connection) && (result == FrameReader::Result::frame || connection.reader.headerComplete())) {
            refuse(connection, "this user does not hold the seat's active session");
            close(connection, "not the active user");
            return false;
        }
        if (result == FrameReader::Result::frame) {
            handle(connection, payload);
            // Re-arming after a whole frame clears the frame timer that the frame's first bytes
            // started.
            if (!connection.closed) armDeadline(connection);
            return true;
        }
        if (frameBegins) armDeadline(connection);
        // A read shorter than requested means nothing more is waiting now.
        if (std::size_t(got) < wanted) return false;  // the socket is dry
    }
    return false;
}

void InputService::takeControllersWaitingFrame() {
    // What the controller sent before these keys were read (the frontmost application after a
    // focus change, which may be two messages) applies to them, though the loop serves the
    // keyboards before the sockets: every whole frame waiting, up to a bound. Only the
    // controller's: everyone else's frames keep the door's order.
    if (!controller_ || controller_->closed || !hosts_.loop.takeReadableThisTurn(controller_->fd)) return;
    Connection* controller = controller_;
    // Stops after kFramesBeforeKeys frames, at the first call that completes no frame, or when the
    // controller closes or changes inside onReadable.
    for (std::size_t frame = 0; frame < kFramesBeforeKeys && controller_ == controller && !controller->closed; ++frame)
        if (!onReadable(*controller)) break;
}

void InputService::refuse(Connection& connection, std::string_view why) {
    send(connection, ErrorMessage{"refused: " + boundedText(why)});
}

void InputService::handle(Connection& connection, std::string_view payload) {
    // A payload that fails to decode is refused, but the connection stays open.
    auto decoded = decodePayload(payload);
    if (!decoded.message) {
        refuse(connection, decoded.error);
        return;
    }
    // Any admitted connection may ask for control. Every other message is taken only from the
    // controller.
    if (std::holds_alternative<ControlMessage>(*decoded.message)) {
        takeControl(connection);
        return;
    }
    if (controller_ != &connection) {
        refuse(connection, controller_ ? "this connection does not control the input service; pid " +
                                             std::to_string(controller_->peer.pid) + " does"
                                       : std::string("this connection does not control the input service; "
                                                     "no connection does, so ask for control first"));
        return;
    }
    apply(connection, std::move(*decoded.message));
}

void InputService::takeControl(Connection& connection) {
    // The first connection to ask keeps control until it closes or the active user changes; later
    // askers are refused with the holder's pid.
    if (controller_ == &connection) return;
    if (controller_) {
        refuse(connection, "pid " + std::to_string(controller_->peer.pid) + " controls the input service");
        return;
    }
    controller_ = &connection;
    logConnection("connection of " + describe(connection.peer) + " controls the service");
    // reconcile() opens the HID manager now that someone may hear the keyboards.
    reconcile();
    broadcastStatus();
}

void InputService::apply(Connection& connection, Message message) {
    if (auto* m = std::get_if<ConfigurationMessage>(&message)) {
        bool wanted = m->configuration.debugLoggingEnabled;
        // Debug logging reaches the engine only once typed keys may be heard. Otherwise
        // wantKeyNames asks for consent, and onConsent switches logging on if the user agrees.
        m->configuration.debugLoggingEnabled = wanted && keyNames_ == KeyNames::allowed;
        engine_->update(std::move(m->configuration));
        configured_ = true;
        wantKeyNames(wanted);
    } else if (auto* m = std::get_if<RunMessage>(&message)) {
        runRequested_ = m->run;
    } else if (auto* m = std::get_if<FrontmostMessage>(&message)) {
        frontmost_->identifier = std::move(m->bundleIdentifier);
        // The frontmost identifier and the hot keys do not change the engine's state or any
        // status, so these branches skip reconcile and the broadcast.
        return;
    } else if (auto* m = std::get_if<HotkeysMessage>(&message)) {
        hotkeys_ = std::move(m->hotkeys);
        rightAltIsAlt_ = m->rightAltIsAlt;
        return;
    } else if (auto* m = std::get_if<WatchFlagsMessage>(&message)) {
        watchFlags_ = m->watch;
        if (m->watch) {
            // The controller starts from the present Fn state, told as zero while AltGr is held
            // privately.
            toldFunctionFlag_ = altGrHeldPrivately() ? 0 : modifierFlags_ & platform::eventflags::function;
            send(connection, FlagsMessage{toldFunctionFlag_});
        }
        return;
    } else {
        refuse(connection, "the service does not take this message");
        return;
    }
    reconcile();
    broadcastStatus();
}

// ---- Consent to hear typed keys ----

void InputService::wantKeyNames(bool wanted) {
    // keyNames_ moves from off to asking, then to allowed or refused. Refused stays until the
    // controller switches key names off, because this function only starts a question from off.
    if (!wanted) {
        if (controller_) withdrawQuestion("question for " + describe(controller_->peer) + " withdrawn");
        // A yes lasts as long as polkit keeps it: the next switch-on asks again, and polkit
        // answers from its keep without a prompt while that lasts.
        keyNames_ = KeyNames::off;
        return;
    }
    if (keyNames_ != KeyNames::off || !controller_) return;
    // A process whose start time could not be read cannot be named to polkit without the risk
    // of naming another that took its id: its answer is no, unasked.
    if (controller_->peer.startTime == 0) {
        keyNames_ = KeyNames::refused;
        logConsent("typed keys may not be recorded for " + describe(controller_->peer) +
                   ": its process could not be identified, so the user is not asked");
        return;
    }
    // Within the pause after a refusal or a withdrawn question, the answer is no without asking.
    if (hosts_.loop.clock().monotonicNanos() < nextQuestionAt_) {
        keyNames_ = KeyNames::refused;
        return;
    }
    keyNames_ = KeyNames::asking;
    platform::ProcessIdentity who{controller_->peer.pid, controller_->peer.user, controller_->peer.startTime};
    const std::string program = programOf(controller_->peer);
    logConsent("asking the user whether " + describe(controller_->peer) + ", " + program + ", may record typed keys");
    // The request is kept in consentRequest_, which withdrawQuestion resets to withdraw it.
    consentRequest_ = hosts_.consent.ask(who, program,
                                         [this](platform::KeyRecordingConsent::Answer answer) { onConsent(answer); });
}

void InputService::onConsent(platform::KeyRecordingConsent::Answer answer) {
    consentRequest_.reset();
    // An answer that arrives after the controller has gone, or after the question was dropped, is
    // ignored.
    if (!controller_ || keyNames_ != KeyNames::asking) return;
    bool granted = answer == platform::KeyRecordingConsent::Answer::granted;
    keyNames_ = granted ? KeyNames::allowed : KeyNames::refused;
    if (!granted) pauseQuestions();
    logConsent(std::string("typed keys ") + (granted ? "may" : "may not") + " be recorded for " +
               describe(controller_->peer));
    // The controller hears that the user said yes before the first line that names a key.
    broadcastStatus();
    if (granted) {
        auto configuration = engine_->configuration();
        configuration.debugLoggingEnabled = true;
        engine_->update(std::move(configuration));
        // The second broadcast carries debugLogging turned on, after the first has already told
        // the controller that key names are allowed.
        broadcastStatus();
    }
}

void InputService::pauseQuestions() {
    // No new question may be asked until kConsentPause after now.
    nextQuestionAt_ = hosts_.loop.clock().monotonicNanos() + std::chrono::nanoseconds(kConsentPause).count();
}

void InputService::withdrawQuestion(const std::string& line) {
    if (!consentRequest_) return;
    // Withdrawn by switching off or by going away alike: a program that reconnects in a loop
    // puts no more questions than one that switches in a loop.
    consentRequest_.reset();
    pauseQuestions();
    logConsent(line);
}

void InputService::logConsent(const std::string& line) {
    hosts_.log.write("com.plexwyn.Orvane", "InputService", platform::LogLevel::info, line);
}

bool InputService::rightAltMayBeAlt() const {
    // Right Alt counts as Alt only when the controller asked for that and typed keys may be heard,
    // whether the user said yes or consent is granted without asking.
    return rightAltIsAlt_ && (keyNames_ == KeyNames::allowed || hosts_.consent.grantsWithoutAsking());
}

void InputService::send(Connection& connection, const Message& message, bool droppable) {
    if (connection.closed) return;
    // Debug lines are dropped once the backlog passes kDebugBacklogLimit, leaving room for status
    // and hot-key frames up to kBacklogLimit.
    if (droppable && connection.backlog.size() > kDebugBacklogLimit) return;
    auto frame = encode(message);
    if (!connection.backlog.empty()) {
        connection.backlog += frame;
    } else {
        ssize_t sent = ::send(connection.fd, frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            close(connection, "write failed");
            return;
        }
        // A send that would block counts as zero bytes taken; the whole frame then waits in the
        // backlog.
        std::size_t done = sent > 0 ? std::size_t(sent) : 0;
        if (done < frame.size()) connection.backlog.assign(frame, done);
    }
    // A peer that lets the backlog grow past kBacklogLimit is closed rather than buffered without
    // bound.
    if (connection.backlog.size() > kBacklogLimit) {
        close(connection, "peer stopped reading");
        return;
    }
    // Only one retry timer exists at a time; each firing either empties the backlog or schedules
    // the next try 10 ms later.
    if (!connection.backlog.empty() && !connection.retry) {
        Connection* raw = &connection;
        connection.retry = hosts_.loop.postAfter(std::chrono::milliseconds(10), [this, raw] {
            raw->retry = {};
            flushBacklog(*raw);
        });
    }
}

void InputService::flushBacklog(Connection& connection) {
    if (connection.closed || connection.backlog.empty()) return;
    ssize_t sent = ::send(connection.fd, connection.backlog.data(), connection.backlog.size(),
                          MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        close(connection, "write failed");
        return;
    }
    // A partial send drops only the bytes the socket took, so the frames that follow keep their
    // place.
    if (sent > 0) connection.backlog.erase(0, std::size_t(sent));
    if (!connection.backlog.empty()) {
        Connection* raw = &connection;
        connection.retry = hosts_.loop.postAfter(std::chrono::milliseconds(10), [this, raw] {
            raw->retry = {};
            flushBacklog(*raw);
        });
    }
}

void InputService::close(Connection& connection, const char* why) {
    // Closing twice does nothing, so every path may call close without checking first.
    if (connection.closed) return;
    connection.closed = true;
    hosts_.loop.cancel(connection.watch);
    hosts_.loop.cancel(connection.retry);
    hosts_.loop.cancel(connection.deadline);
    ::close(connection.fd);
    connection.fd = -1;
    logConnection("connection of " + describe(connection.peer) + " closed: " + why);
    // A single sweep is posted for however many connections close before it runs.
    if (!sweepQueued_) {
        sweepQueued_ = true;
        hosts_.loop.post([this] { sweep(); });
    }
    // The controller went away: nothing it set stays held or remapped.
    if (controller_ == &connection) {
        controller_ = nullptr;
        forgetUser();
    }
    // Stops the engine and releases the HID manager when no controller is left.
    reconcile();
}

void InputService::sweep() {
    sweepQueued_ = false;
    std::erase_if(connections_, [](const auto& c) { return c->closed; });
    broadcastStatus();
    // idleObserver_ is told only once the last connection has been erased.
    if (connections_.empty() && idleObserver_) idleObserver_();
}

void InputService::logConnection(std::string line) {
    // A peer that connects and hangs up in a loop must not fill the journal.
    auto now = hosts_.loop.clock().monotonicNanos();
    // Each window allows kConnectionLinesPerWindow lines. Further lines are only counted, and that
    // count is written by the first call after the window ends, so a flood followed by silence is
    // reported only when another line comes.
    if (now - lineWindowStart_ >= std::chrono::nanoseconds(kConnectionLineWindow).count()) {
        if (linesSuppressed_ > 0)
            hosts_.log.write("com.plexwyn.Orvane", "InputService", platform::LogLevel::info,
                             std::to_string(linesSuppressed_) + " connection lines left out");
        lineWindowStart_ = now;
        linesInWindow_ = 0;
        linesSuppressed_ = 0;
    }
    if (linesInWindow_ >= kConnectionLinesPerWindow) {
        ++linesSuppressed_;
        return;
    }
    ++linesInWindow_;
    hosts_.log.write("com.plexwyn.Orvane", "InputService", platform::LogLevel::info, line);
}

// ---- Who may control ----

bool InputService::admitted(const Connection& connection) const {
    // An admitted connection's user is the seat's active user; with no active user, nobody is
    // admitted.
    return !connection.closed && activeUser_ && *activeUser_ == connection.peer.user;
}

void InputService::onSessionChanged() {
    auto user = hosts_.seats.activeUser();
    if (user == activeUser_) return;
    activeUser_ = user;
    // Any change of active user drops the controller, even one the new user might own.
    controller_ = nullptr;
    forgetUser();
    // Re-arming gives the connections of users no longer active the stranger timeout and lifts it
    // from those of the new active user.
    for (auto& connection : connections_)
        if (!connection->closed) armDeadline(*connection);
    reconcile();
    broadcastStatus();
}

void InputService::forgetUser() {
    // Stopping releases every key the engine holds and lets every keyboard go.
    engine_->stop();
    // The configuration goes back to its initial values, so the next controller cannot inherit the
    // previous one's mapping.
    engine_->update(RemapEngineConfiguration::initial());
    runRequested_ = false;
    configured_ = false;
    frontmost_->identifier.reset();
    hotkeys_.clear();
    rightAltIsAlt_ = false;
    watchFlags_ = false;
    pressedHotkey_.reset();
    // Any open consent question is withdrawn, which also starts the question pause.
    withdrawQuestion("question withdrawn: its controller went");
    keyNames_ = KeyNames::off;
}

void InputService::reconcile() {
    // Keyboards are read for hot keys and modifiers only while someone may hear them.
    if (controller_ && !hidManager_) {
        hidManager_ = hosts_.input.createManager();
        // If opening fails, the manager is dropped, so the next reconcile with a controller tries
        // again.
        if (hidManager_->open([this](const platform::HidValue& value) { onHidValue(value); }) != platform::kHidSuccess)
            hidManager_.reset();
        // The new manager starts knowing no held keys, so the modifier state starts empty too.
        modifierFlags_ = 0;
        toldFunctionFlag_ = 0;
        heldModifierCount_ = 0;
    } else if (!controller_ && hidManager_) {
        hidManager_.reset();
    }
    bool shouldRun = controller_ && runRequested_ && configured_;
    if (shouldRun && !engine_->isRunning()) {
        engine_->start();
        // When start fails, the reason is inferred: no keyboards if none are counted, otherwise no
        // virtual keyboard.
        if (!engine_->isRunning())
            lastFailure_ = hosts_.input.deviceCount() == 0 ? StopReason::noKeyboards : StopReason::noVirtualKeyboard;
    } else if (!shouldRun && engine_->isRunning()) {
        engine_->stop();
    }
    if (engine_->isRunning()) lastFailure_ = StopReason::none;
}

// ---- What the peers hear ----

StatusMessage InputService::statusFor(const Connection& connection) const {
    // Each connection gets its own view: anything that is not admitted sees zeros, false and off.
    StatusMessage status;
    status.admitted = admitted(connection);
    status.controlling = controller_ == &connection;
    status.controllerPid = status.admitted && controller_ ? std::uint32_t(controller_->peer.pid) : 0;
    status.controllerStartTime = status.admitted && controller_ ? controller_->peer.startTime : 0;
    status.debugLogging = status.admitted && controller_ && engine_->configuration().debugLoggingEnabled;
    status.keyNames = status.controlling ? keyNames_ : KeyNames::off;
    status.keyboards = status.admitted ? std::uint32_t(hosts_.input.deviceCount()) : 0;
    status.running = status.admitted && engine_->isRunning();
    // Running, but a keyboard stays with another program, which remaps it or swallows it.
    if (status.running) {
        status.keyboardsNotRemapped = hosts_.input.keyboardsNotTapped();
        if (status.keyboardsNotRemapped.size() > kMaxNamedKeyboards) status.keyboardsNotRemapped.resize(kMaxNamedKeyboards);
        for (auto& name : status.keyboardsNotRemapped)
            if (name.size() > kMaxKeyboardNameBytes) name.resize(kMaxKeyboardNameBytes);
        status.keyboardsLeftAlone = hosts_.input.keyboardsLeftAlone();
        if (status.keyboardsLeftAlone.size() > kMaxNamedKeyboards) status.keyboardsLeftAlone.resize(kMaxNamedKeyboards);
        for (auto& description : status.keyboardsLeftAlone)
            if (description.size() > kMaxKeyboardDescriptionBytes) description = boundedText(description, kMaxKeyboardDescriptionBytes - 3);
        status.reason = status.keyboardsNotRemapped.empty() ? StopReason::none : StopReason::grabRefused;
    }
    else if (!status.admitted) status.reason = StopReason::inactiveSession;
    else if (!runRequested_ || !configured_) status.reason = StopReason::notRequested;
    else if (lastFailure_ != StopReason::none) status.reason = lastFailure_;
    else status.reason = status.keyboards == 0 ? StopReason::noKeyboards : StopReason::noVirtualKeyboard;
    status.capsLock = status.controlling && status.running && hosts_.input.capsLockOn();
    return status;
}

void InputService::broadcastStatus() {
    for (auto& connection : connections_) {
        if (connection->closed) continue;
        auto status = statusFor(*connection);
        // Unchanged statuses are not sent again, so broadcasting after every event costs only the
        // comparison.
        if (connection->lastStatus == status) continue;
        connection->lastStatus = status;
        send(*connection, status);
    }
}

void InputService::forwardDebugLine(std::string line) {
    if (line.size() > kMaxDebugLineBytes) line.resize(kMaxDebugLineBytes);
    // Typed keys go to the controller only, and only while the user lets it hear them (the
    // engine writes no line otherwise).
    if (controller_ && keyNames_ == KeyNames::allowed) send(*controller_, DebugLineMessage{std::move(line)}, true);
}

bool InputService::altGrHeldPrivately() const {
    // heldModifiers_ is a fixed array whose first heldModifierCount_ entries are the modifiers
    // held now.
    auto held = std::span<const std::uint16_t>(heldModifiers_.data(), heldModifierCount_);
    return !rightAltMayBeAlt() && std::find(held.begin(), held.end(), std::uint16_t(KEY_RIGHTALT)) != held.end();
}

void InputService::onHidValue(const platform::HidValue& value) {
    std::uint16_t linuxKey = 0;
    if (value.usagePage == platform::kHidKeyboardUsagePage && value.usage < linuxKeyOfUsage_.size())
        linuxKey = linuxKeyOfUsage_[value.usage];
    else if (value.usagePage == 0xFF && value.usage == 0x03)
        linuxKey = fnLinuxKey_;
    // A value that maps to no Linux key is ignored.
    if (linuxKey == 0) return;
    bool pressed = value.integerValue != 0;
    auto role = linuxinput::modifierRole(linuxKey);
    // Caps lock is left out of the held modifiers and is handled as an ordinary key below.
    if (role && linuxKey != KEY_CAPSLOCK) {
        auto begin = heldModifiers_.begin();
        auto end = begin + std::ptrdiff_t(heldModifierCount_);
        auto found = std::find(begin, end, linuxKey);
        // A press is ignored once the array is full; a repeated press of a held key adds nothing.
        if (pressed && found == end && heldModifierCount_ < heldModifiers_.size())
            heldModifiers_[heldModifierCount_++] = linuxKey;
        else if (!pressed && found != end) {
            *found = heldModifiers_[--heldModifierCount_];
        }
        auto held = std::span<const std::uint16_t>(heldModifiers_.data(), heldModifierCount_);
        modifierFlags_ = linuxinput::flagsForHeldKeys(held, false);
        // Nothing is told while AltGr may be typing text; what changed meanwhile is told after.
        const std::uint64_t fn = modifierFlags_ & platform::eventflags::function;
        if (fn != toldFunctionFlag_ && controller_ && watchFlags_ && !altGrHeldPrivately()) {
            toldFunctionFlag_ = fn;
            send(*controller_, FlagsMessage{fn});
        }
        return;
    }
    auto virtualKey = linuxinput::virtualKeyForLinux(linuxKey);
    if (!virtualKey) return;
    std::uint32_t modifiers = 0;
    // Only these four modifiers are translated, so a hot key can never require Fn.
    if (modifierFlags_ & platform::eventflags::command) modifiers |= platform::hotkeymods::command;
    if (modifierFlags_ & platform::eventflags::shift) modifiers |= platform::hotkeymods::shift;
    if (modifierFlags_ & platform::eventflags::option) modifiers |= platform::hotkeymods::option;
    if (modifierFlags_ & platform::eventflags::control) modifiers |= platform::hotkeymods::control;
    // Without a controller nobody hears hot keys, though the modifier state above is still kept.
    if (!controller_) return;
    if (!pressed) {
        // Only the last hot key that fired is remembered; releasing any other key sends nothing.
        if (pressedHotkey_ && pressedHotkey_->keyCode == *virtualKey) {
            send(*controller_, HotkeyMessage{pressedHotkey_->id, false});
            pressedHotkey_.reset();
        }
        return;
    }
    // AltGr types text (AltGr+Q is "@" on a German layout): no hot key fires while it is held.
    if (altGrHeldPrivately()) return;
    // The first hot key whose key and whole modifier set match exactly fires, and no later one
    // does.
    for (const auto& hotkey : hotkeys_) {
        if (hotkey.keyCode != *virtualKey || hotkey.modifiers != modifiers) continue;
        pressedHotkey_ = hotkey;
        send(*controller_, HotkeyMessage{hotkey.id, true});
        break;
    }
}

}  // namespace orvane::inputservice
