/*
 * Keeps one nonblocking socket connection to the input service on the main loop, reconnects with a
 * doubling backoff, and turns the app's engine, hot-key and flags-tap calls into protocol
 * messages. Incoming frames pass through the FrameReader and decodePayload into handle. handle
 * updates the admission and control state, asks once for control when control is free, and routes
 * hot-key and flags events to the RemoteHotkeyClient and RemoteFlagsTap objects it handed out.
 * send drops everything except a control request until the service reports this app as
 * controlling, so pushEverything replays the app's state when control is gained. A write that does
 * not finish goes to a backlog, which a 10 ms timer drains.
 */
#include "Orvane/InputService/InputServiceClient.h"

#include "HotkeyKit/CarbonHotkeyMonitor.h"
#include "Platform/LocalService.h"
#include "Platform/ProcessIdentity.h"

#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace orvane::inputservice {

// Hot-key client handed out by createClient. It keeps no bindings itself: bind and unbind go to
// the owner, which records them by client pointer and calls report back on each press or release.
// The owner must outlive it, because the destructor calls back into the owner to drop this
// client's bindings.
class InputServiceClient::RemoteHotkeyClient final : public platform::HotkeyClient {
public:
    explicit RemoteHotkeyClient(InputServiceClient& owner) : owner_(owner) {}
    ~RemoteHotkeyClient() override { owner_.removeClient(*this); }
    // Installing never fails and replaces any earlier handler; a report that arrives with no
    // handler is dropped.
    platform::HotkeyStatus installHandler(Handler handler) override {
        handler_ = std::move(handler);
        return platform::kHotkeyNoError;
    }
    void removeHandler() override { handler_ = nullptr; }
    platform::HotkeyStatus bind(std::uint32_t id, std::uint32_t keyCode, std::uint32_t modifiers) override {
        return owner_.bind(*this, id, keyCode, modifiers);
    }
    platform::HotkeyStatus unbind(std::uint32_t id) override { return owner_.unbind(*this, id); }
    void report(std::uint32_t id, bool pressed) {
        if (handler_) handler_(id, pressed);
    }

private:
    InputServiceClient& owner_;
    Handler handler_;
};

// Flags tap handed out by createFlagsTap and registered in the owner's taps_. Each enable or
// disable makes the owner recompute whether the service must watch flags at all; the service is
// asked to watch only while at least one tap is enabled. A tap starts enabled.
class InputServiceClient::RemoteFlagsTap final : public platform::FlagsTap {
public:
    RemoteFlagsTap(InputServiceClient& owner, FlagsHandler handler) : owner_(owner), handler_(std::move(handler)) {}
    // Unregisters so that handle never reports to a destroyed tap, and may tell the service to
    // stop watching.
    ~RemoteFlagsTap() override { owner_.removeTap(*this); }
    void setEnabled(bool enabled) override {
        enabled_ = enabled;
        owner_.sendWatchFlags();
    }
    bool isEnabled() const override { return enabled_; }
    void report(const platform::FlagsTapEvent& event) {
        if (enabled_ && handler_) handler_(event);
    }

private:
    InputServiceClient& owner_;
    FlagsHandler handler_;
    bool enabled_ = true;
};

// Only stores its collaborators; nothing connects until connect is called, and the backoff starts
// at options.firstRetry.
InputServiceClient::InputServiceClient(platform::MainLoop& loop, Connector connector,
                                       const platform::Workspace& workspace, platform::UnifiedLog& log,
                                       std::function<void(std::string)> debugLine, Options options)
    : loop_(loop),
      connector_(std::move(connector)),
      workspace_(workspace),
      log_(log),
      debugLine_(std::move(debugLine)),
      options_(options),
      nextRetry_(options.firstRetry) {}

// Every pending loop callback captures this, so all of them are cancelled before the socket is
// closed.
InputServiceClient::~InputServiceClient() {
    *alive_ = false;
    loop_.cancel(retry_);
    loop_.cancel(flushToken_);
    loop_.cancel(frontmostToken_);
    loop_.cancel(watch_);
    if (fd_ >= 0) ::close(fd_);
}

// ---- The connection ----

void InputServiceClient::connect() {
    // Does nothing while connected or while a retry is already scheduled, so repeated calls cannot
    // start parallel attempts.
    if (fd_ < 0 && !retry_) attempt();
}

void InputServiceClient::attempt() {
    // The retry that fired is spent; clearing its token lets connect and scheduleAttempt see the
    // client as idle.
    retry_ = {};
    int fd = connector_();
    if (fd < 0) {
        scheduleAttempt();
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    fd_ = fd;
    // A fresh reader: leftover bytes from the previous connection would otherwise be parsed as the
    // start of this connection's frames.
    reader_ = FrameReader();
    backlog_.clear();
    watch_ = loop_.watchReadable(fd_, [this] { onReadable(); });
    // Everything is sent once the service says it lets this user in.
    frontmostKnown_ = false;
    // frontmostKnown_ is cleared so that the first poll on this connection sends the frontmost
    // application even if it equals what the last connection got; later polls send only changes.
    frontmostToken_ = loop_.postRepeating(options_.frontmostPeriod, [this] { pollFrontmost(); });
}

void InputServiceClient::scheduleAttempt() {
    // With the default options the delays run 250 ms, 500 ms, 1 s, 2 s, 4 s, then stay at 5 s. A
    // status that admits this user resets the delay to firstRetry.
    retry_ = loop_.postAfter(nextRetry_, [this] { attempt(); });
    nextRetry_ = std::min(nextRetry_ * 2, options_.longestRetry);
}

// Tears down the connection, forgets everything the service said and schedules a reconnect.
// Configuration, the run wish, bindings and taps are kept so that pushEverything can resend them.
// Calling it while already disconnected does nothing.
void InputServiceClient::disconnect(const char* why) {
    if (fd_ < 0) return;
    log_.write("com.plexwyn.Orvane", "InputService", platform::LogLevel::info,
               std::string("input service connection closed: ") + why);
    loop_.cancel(watch_);
    loop_.cancel(flushToken_);
    loop_.cancel(frontmostToken_);
    // Tokens are cleared after cancelling so that checks such as send's !flushToken_ see no
    // pending callback.
    watch_ = flushToken_ = frontmostToken_ = {};
    ::close(fd_);
    fd_ = -1;
    backlog_.clear();
    admitted_ = false;
    controlling_ = false;
    controlAsked_ = false;
    // An empty status makes every status-derived query answer off or empty, and it fires the
    // observers whose answers changed.
    setStatus(std::nullopt);
    scheduleAttempt();
}

// Drains the socket within one readiness callback. Each recv chunk is appended to the reader, and
// every complete frame in it is decoded and handled before the next read.
void InputServiceClient::onReadable() {
    char buffer[16 * 1024];
    for (;;) {
        // A disconnect during the previous round has closed the socket.
        if (fd_ < 0) return;
        ssize_t got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        // recv returning 0 means the service closed its end.
        if (got == 0) return disconnect("the service went away");
        if (got < 0) {
            if (errno == EINTR) continue;
            // EAGAIN means the socket is empty for now; any other error drops the connection.
            if (errno != EAGAIN && errno != EWOULDBLOCK) disconnect("read failed");
            return;
        }
        reader_.append(buffer, std::size_t(got));
        std::string_view payload;
        for (;;) {
            auto result = reader_.next(payload);
            if (result == FrameReader::Result::needMore) break;
            if (result == FrameReader::Result::broken) return disconnect(reader_.error().c_str());
            auto decoded = decodePayload(payload);
            // A well-formed frame whose JSON is refused is logged and skipped. The stream stays in
            // step because the frame's length was valid.
            if (!decoded.message) {
                log_.write("com.plexwyn.Orvane", "InputService", platform::LogLevel::error,
                           "input service message refused: " + decoded.error);
                continue;
            }
            handle(std::move(*decoded.message));
            // Handling a message can send, and a failed write disconnects; after that nothing more
            // is read from this connection.
            if (fd_ < 0) return;
        }
        // A read that did not fill the buffer ends the round. A full one reads again, and EAGAIN
        // ends the round if nothing is left.
        if (std::size_t(got) < sizeof buffer) return;
    }
}

void InputServiceClient::handle(Message message) {
    if (auto* m = std::get_if<StatusMessage>(&message)) {
        bool wasControlling = controlling_;
        admitted_ = m->admitted;
        controlling_ = m->controlling;
        // A service that lets this user in is kept: the backoff starts afresh after it.
        if (admitted_) nextRetry_ = options_.firstRetry;
        // Control is free (at admission, or once the program that held it is gone): ask once.
        if (!admitted_ || m->controllerPid != 0) controlAsked_ = false;
        else if (!controlling_ && !controlAsked_) {
            // Example: an admitted status with controllerPid 0 that is not controlling sends one
            // ControlMessage. Statuses that arrive before the answer send nothing, because
            // controlAsked_ is set. A status naming another controller clears the flag, so the
            // next free-control status asks again.
            controlAsked_ = true;
            send(ControlMessage{});
        }
        // Everything first, so that the engine runs as the app wants before anyone hears of
        // the control. After a session switch back to this user the service had forgotten it.
        if (controlling_ && !wasControlling) pushEverything();
        // setStatus runs after any replay, so observers hear of the new control only once the
        // app's state has gone out.
        setStatus(*m);
    } else if (auto* m = std::get_if<HotkeyMessage>(&message)) {
        // wireId is the number the service knows, and the press is reported to the owning client
        // under that client's own id. Wire ids are unique because nextWireId_ only grows, so the
        // first match is the only one.
        for (const auto& binding : bindings_) {
            if (binding.wireId != m->id) continue;
            binding.client->report(binding.id, m->pressed);
            break;
        }
    } else if (auto* m = std::get_if<FlagsMessage>(&message)) {
        platform::FlagsTapEvent event{platform::FlagsTapEvent::Kind::flagsChanged, m->flags};
        // Iterates over a copy and rechecks membership because a tap's handler may destroy taps,
        // which erases them from taps_ mid-loop.
        auto taps = taps_;
        for (auto* tap : taps)
            if (std::find(taps_.begin(), taps_.end(), tap) != taps_.end()) tap->report(event);
    } else if (auto* m = std::get_if<DebugLineMessage>(&message)) {
        // Debug lines are passed on only while the current configuration asks for debug logging.
        if (debugLine_ && configuration_.debugLoggingEnabled) debugLine_(std::move(m->line));
    } else if (auto* m = std::get_if<ErrorMessage>(&message)) {
        log_.write("com.plexwyn.Orvane", "InputService", platform::LogLevel::error,
                   "the input service refused a message: " + m->message);
    }
}

// Snapshots every derived answer before replacing the status, then notifies only the observers
// whose answer changed. By then status_ already holds the new value, so observers read the new
// state.
void InputServiceClient::setStatus(std::optional<StatusMessage> status) {
    bool wasRunning = isRunning();
    bool hadPosting = isTrustedToPostEvents();
    bool hadReading = canReadKeyboardDevices();
    bool hadControl = controls();
    auto notRemapped = keyboardsNotRemapped();
    auto leftAlone = keyboardsLeftAlone();
    auto keyRecordingBefore = keyRecording();
    status_ = std::move(status);
    // A lost connection leaves the name standing until the service speaks again: a service
    // whose places the other program fills tells this app who controls, then closes.
    if (status_) nameController();
    if (keyRecording() != keyRecordingBefore && keyRecordingObserver_) keyRecordingObserver_();
    if (isRunning() != wasRunning && runningObserver_) runningObserver_(isRunning());
    if ((keyboardsNotRemapped() != notRemapped || keyboardsLeftAlone() != leftAlone) && notRemappedObserver_)
        notRemappedObserver_();
    if (controls() != hadControl && controlObserver_) controlObserver_(controls());
    if ((isTrustedToPostEvents() != hadPosting || canReadKeyboardDevices() != hadReading) && accessObserver_)
        accessObserver_();
}

// Works out which other process, if any, holds control: none when this app controls, when the user
// is not admitted, or when controllerPid is 0. The text and its observer change only when that
// process's id or start time changes, so repeated statuses fire nothing.
void InputServiceClient::nameController() {
    std::pair<std::uint32_t, std::uint64_t> other{0, 0};
    if (status_->admitted && !status_->controlling) other = {status_->controllerPid, status_->controllerStartTime};
    if (other == controllerNamed_) return;
    controllerNamed_ = other;
    if (other.first == 0) {
        controlledElsewhere_.reset();
    } else {
        // By its executable, read only while the process the service saw is the one at that
        // id: a program may call itself anything, and an id may since name another process.
        auto executable = platform::processExecutable({pid_t(other.first), ::getuid(), other.second});
        controlledElsewhere_ = executable ? "Another program (" + *executable + ") controls Orvane's input service"
                                          : std::string("Another program controls Orvane's input service");
    }
    if (controlledElsewhereObserver_) controlledElsewhereObserver_();
}

KeyRecording InputServiceClient::keyRecording() const {
    // Always off while this app does not control the service, whatever the status says.
    if (!controls()) return KeyRecording::off;
    switch (status_->keyNames) {
    case KeyNames::off: return KeyRecording::off;
    case KeyNames::asking: return KeyRecording::asking;
    case KeyNames::refused: return KeyRecording::refused;
    case KeyNames::allowed: return KeyRecording::allowed;
    }
    // Reached only for a keyNames value outside the four named cases.
    return KeyRecording::off;
}

void InputServiceClient::askToRecordKeysAgain() {
    // Does nothing unless this app controls the service, has sent a configuration, and that
    // configuration wants debug logging.
    if (!controlling_ || !configured_ || !configuration_.debugLoggingEnabled) return;
    // The service asks again when debug logging is wanted anew.
    auto off = configuration_;
    off.debugLoggingEnabled = false;
    // The service sees debug logging switched off and then on again, and that makes it ask again.
    send(ConfigurationMessage{std::move(off)});
    send(ConfigurationMessage{configuration_});
}

void InputServiceClient::setRightAltIsAlt(bool rightAltIsAlt) {
    // An unchanged value sends nothing. A change resends the whole hot-key list, which carries the
    // flag.
    if (rightAltIsAlt == rightAltIsAlt_) return;
    rightAltIsAlt_ = rightAltIsAlt;
    sendHotkeys();
}

// Writes one framed message or silently drops it. A ControlMessage needs only admission;
// everything else needs control. Nothing dropped is queued, so pushEverything must resend the
// state once control comes.
void InputServiceClient::send(const Message& message) {
    // The service would refuse it; it is all sent once this app controls the service.
    bool asksControl = std::holds_alternative<ControlMessage>(message);
    if (fd_ < 0 || !(asksControl ? admitted_ : controlling_)) return;
    auto frame = encode(message);
    // Writes directly only when nothing is queued, so new bytes never overtake the rest of an
    // earlier partial frame.
    if (backlog_.empty()) {
        ssize_t sent = ::send(fd_, frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return disconnect("write failed");
        // EAGAIN and EINTR count as zero bytes written. Example: if 600 bytes of a 1000-byte frame
        // go out, the last 400 go into backlog_.
        std::size_t done = sent > 0 ? std::size_t(sent) : 0;
        if (done == frame.size()) return;
        backlog_.assign(frame, done);
    } else {
        backlog_ += frame;
    }
    // At most one flush timer is pending at a time.
    if (!flushToken_) flushToken_ = loop_.postAfter(std::chrono::milliseconds(10), [this] { flush(); });
}

// Retries the backlog every 10 ms until it is empty. Written bytes are erased from the front, so
// the stream stays in order.
void InputServiceClient::flush() {
    flushToken_ = {};
    if (fd_ < 0 || backlog_.empty()) return;
    ssize_t sent = ::send(fd_, backlog_.data(), backlog_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return disconnect("write failed");
    if (sent > 0) backlog_.erase(0, std::size_t(sent));
    if (!backlog_.empty()) flushToken_ = loop_.postAfter(std::chrono::milliseconds(10), [this] { flush(); });
}

// Replays the app's state in a fixed order, with the configuration before the run message so the
// engine starts with the right settings. The flags watch is sent only when some tap is enabled.
// Clearing frontmostKnown_ forces the frontmost application out even if it is unchanged.
void InputServiceClient::pushEverything() {
    if (configured_) send(ConfigurationMessage{configuration_});
    send(RunMessage{runWanted_});
    sendHotkeys();
    if (watchingFlags_) send(WatchFlagsMessage{true});
    frontmostKnown_ = false;
    pollFrontmost();
}

void InputServiceClient::pollFrontmost() {
    auto frontmost = workspace_.frontmostApplicationBundleIdentifier();
    // Skips when the identifier matches the one last sent on this connection.
    if (frontmostKnown_ && frontmost == frontmostSent_) return;
    // An identifier longer than the protocol allows is sent as no application, since the receiving
    // decoder refuses longer text.
    if (frontmost && frontmost->size() > kMaxBundleIdentifierBytes) frontmost.reset();
    frontmostKnown_ = true;
    frontmostSent_ = frontmost;
    send(FrontmostMessage{std::move(frontmost)});
}

// ---- The engine ----

void InputServiceClient::start() {
    // The wish is recorded even while this app does not control the service and send drops the
    // message; pushEverything sends runWanted_ later.
    if (runWanted_) return;
    runWanted_ = true;
    send(RunMessage{true});
}

void InputServiceClient::stop() {
    if (!runWanted_) return;
    runWanted_ = false;
    send(RunMessage{false});
}

void InputServiceClient::update(RemapEngineConfiguration configuration) {
    // The generation counts every update call, including one with an unchanged configuration that
    // sends nothing.
    ++generation_;
    // The first call always sends, so a configuration equal to the initial one still reaches the
    // service; after that, an equal configuration is not resent.
    if (configured_ && configuration == configuration_) return;
    configuration_ = std::move(configuration);
    configured_ = true;
    send(ConfigurationMessage{configuration_});
}

// ---- Hot keys ----

std::unique_ptr<platform::HotkeyClient> InputServiceClient::createClient() {
    return std::make_unique<RemoteHotkeyClient>(*this);
}

std::unique_ptr<platform::FlagsTap> InputServiceClient::createFlagsTap(FlagsHandler handler) {
    auto tap = std::make_unique<RemoteFlagsTap>(*this, std::move(handler));
    taps_.push_back(tap.get());
    sendWatchFlags();
    return tap;
}

platform::HotkeyStatus InputServiceClient::bind(RemoteHotkeyClient& client, std::uint32_t id, std::uint32_t keyCode,
                                                std::uint32_t modifiers) {
    // Key codes above 16 bits do not fit the wire's 16-bit field. Those codes, and keys the
    // hot-key kit cannot watch, get the could-spell-text status.
    if (keyCode > 0xFFFF || !hotkeykit::watchableHotkey(std::uint16_t(keyCode), modifiers))
        return platform::kHotkeyCouldSpellTextStatus;
    // The same id from the same client, or the same key and modifiers from any client, is refused,
    // so each key combination belongs to at most one binding.
    for (const auto& binding : bindings_) {
        if ((binding.client == &client && binding.id == id) ||
            (binding.keyCode == keyCode && binding.modifiers == modifiers))
            return platform::kHotkeyExistsStatus;
    }
    // Capped at kMaxWatchedHotkeys because the receiving decoder refuses a longer hotkeys list.
    if (bindings_.size() >= kMaxWatchedHotkeys) return platform::kHotkeyServiceUnavailableStatus;
    // Wire ids start at 1 and are never reused, so a late press for a removed binding matches
    // nothing.
    bindings_.push_back(Binding{&client, id, keyCode, modifiers, nextWireId_++});
    sendHotkeys();
    return platform::kHotkeyNoError;
}

platform::HotkeyStatus InputServiceClient::unbind(RemoteHotkeyClient& client, std::uint32_t id) {
    auto found = std::find_if(bindings_.begin(), bindings_.end(),
                              [&](const Binding& b) { return b.client == &client && b.id == id; });
    // An unknown id from this client gets the not-handled status and changes nothing.
    if (found == bindings_.end()) return platform::kHotkeyEventNotHandledStatus;
    bindings_.erase(found);
    sendHotkeys();
    return platform::kHotkeyNoError;
}

void InputServiceClient::removeClient(RemoteHotkeyClient& client) {
    // Drops all of a destroyed client's bindings and resends the list only if something was
    // removed.
    auto removed = std::erase_if(bindings_, [&](const Binding& b) { return b.client == &client; });
    if (removed > 0) sendHotkeys();
}

void InputServiceClient::removeTap(RemoteFlagsTap& tap) {
    std::erase(taps_, &tap);
    sendWatchFlags();
}

// Sends the full list each time, replacing whatever the service had. The narrowing to 16 bits is
// exact because bind refused larger key codes.
void InputServiceClient::sendHotkeys() {
    HotkeysMessage message;
    message.rightAltIsAlt = rightAltIsAlt_;
    for (const auto& binding : bindings_)
        message.hotkeys.push_back(WatchedHotkey{binding.wireId, std::uint16_t(binding.keyCode), binding.modifiers});
    send(message);
}

void InputServiceClient::sendWatchFlags() {
    bool watch = std::any_of(taps_.begin(), taps_.end(), [](const RemoteFlagsTap* t) { return t->isEnabled(); });
    // The service is told only when the answer changes, so enabling a second tap sends nothing.
    if (watch == watchingFlags_) return;
    watchingFlags_ = watch;
    send(WatchFlagsMessage{watch});
}

}  // namespace orvane::inputservice
