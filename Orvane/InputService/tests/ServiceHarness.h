#pragma once

// The input service in this process over the simulated kernel, with peers on socket pairs.
// The loop is virtual: pump() does what poll() would, telling the loop of every watched socket
// end with bytes (or an end) to read, again and again while any has, since the service reads at
// most one frame of a connection per wake-up.

#include "Orvane/Configuration/RemapConfiguration.h"
#include "Orvane/InputService/InputService.h"
#include "Orvane/InputService/Protocol.h"
#include "Platform/EvdevInput.h"
#include "Platform/ModifierLockService.h"
#include "Platform/SeatSessions.h"
#include "Platform/SimulatedInputKernel.h"
#include "Platform/Testing/ScriptedConsent.h"
#include "Platform/UnifiedLog.h"
#include "Platform/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <cerrno>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace orvane::inputservice::testing {

inline constexpr uid_t kAlice = 1000;
inline constexpr uid_t kBob = 1001;
inline constexpr const char* kKeyboard = "event3";

inline bool readable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0 && entry.revents != 0;
}

struct Peer {
    int fd = -1;         // the peer's end
    int serviceFd = -1;  // the service's end; -1 when the service turned it away at once
    pid_t pid = 0;
    FrameReader reader;
    std::vector<Message> received;
    bool closedByService = false;

    template <typename T>
    std::vector<T> all() const {
        std::vector<T> out;
        for (const auto& m : received)
            if (auto* x = std::get_if<T>(&m)) out.push_back(*x);
        return out;
    }
    template <typename T>
    std::optional<T> last() const {
        auto list = all<T>();
        if (list.empty()) return std::nullopt;
        return list.back();
    }
};

inline RemapEngineConfiguration enabledConfiguration(bool debugLogging = false) {
    auto configuration = RemapConfiguration::defaultConfiguration().normalized();
    configuration.debugLoggingEnabled = debugLogging;
    return RemapEngineConfiguration::from(configuration);
}

// The service holds what a new engine holds: no user's configuration.
inline bool forgotten(const RemapEngineConfiguration& configuration) {
    auto initial = RemapEngineConfiguration::initial();
    return configurationLine(configuration) == configurationLine(initial) &&
           configuration.debugLoggingEnabled == initial.debugLoggingEnabled &&
           configuration.behaviors.size() == initial.behaviors.size();
}

class ServiceHarness : public ::testing::Test {
protected:
    ServiceHarness() {
        // Events stamped at time zero would read as a keyboard's broken clock.
        loop.advanceBy(std::chrono::seconds(1));
        kernel.plug(kKeyboard);
        service = std::make_unique<InputService>(InputServiceHosts{loop, input, seats, log, consent});
    }
    ~ServiceHarness() override {
        service.reset();
        for (auto& peer : peers)
            if (peer->fd >= 0) ::close(peer->fd);
    }

    // A new peer of `user`, its process id one of its own, or the process `as` names.
    Peer& connect(uid_t user, std::optional<PeerCredentials> as = std::nullopt) {
        int pair[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        ::fcntl(pair[1], F_SETFL, O_NONBLOCK);
        auto peer = std::make_unique<Peer>();
        peer->fd = pair[1];
        peer->serviceFd = pair[0];
        peer->pid = as ? as->pid : nextPid++;
        auto credentials = as.value_or(PeerCredentials{user, peer->pid, std::uint64_t(peer->pid) * 7});
        if (!service->addConnection(pair[0], credentials)) peer->serviceFd = -1;
        peers.push_back(std::move(peer));
        pump();
        return *peers.back();
    }
    // A peer of `user` that asks for control, as the app does.
    Peer& controller(uid_t user) {
        auto& peer = connect(user);
        send(peer, ControlMessage{});
        return peer;
    }
    void sendRaw(Peer& peer, const std::string& bytes) {
        ASSERT_EQ(::write(peer.fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        pump();
    }
    void send(Peer& peer, const Message& message) { sendRaw(peer, encode(message)); }
    // Lets the service read what `sender` wrote, runs the loop, then reads every peer's inbox.
    void pump() {
        loop.runUntilIdle();
        // Descriptors of other parties on this loop (a client, the service's ends of its
        // connections) are told of data too.
        for (int round = 0; round < 100000; ++round) {
            bool any = false;
            auto wake = [&](int fd) {
                if (fd < 0 || !loop.isWatched(fd) || !readable(fd)) return;
                loop.signalReadable(fd);
                any = true;
            };
            for (auto& peer : peers) wake(peer->serviceFd);
            for (int fd : otherEnds) wake(fd);
            if (!any) break;
            loop.runUntilIdle();
        }
        for (auto& peer : peers) receive(*peer);
    }
    void receive(Peer& peer) {
        if (peer.fd < 0) return;
        char buffer[65536];
        for (;;) {
            ssize_t got = ::read(peer.fd, buffer, sizeof buffer);
            // A service that closes with bytes of ours unread resets the connection.
            if (got == 0 || (got < 0 && errno == ECONNRESET)) {
                peer.closedByService = true;
                // Its number may soon name another descriptor.
                peer.serviceFd = -1;
            }
            if (got <= 0) break;
            peer.reader.append(buffer, std::size_t(got));
            std::string_view payload;
            while (peer.reader.next(payload) == FrameReader::Result::frame) {
                auto decoded = decodePayload(payload);
                ASSERT_TRUE(decoded.message) << decoded.error;
                peer.received.push_back(*decoded.message);
            }
        }
    }
    void hangUp(Peer& peer) {
        ::close(peer.fd);
        peer.fd = -1;
        pump();
        peer.serviceFd = -1;
    }
    // The peer takes control, pushes the default configuration and asks the engine to run.
    void startRemapping(Peer& peer, bool debugLogging = false) {
        send(peer, ControlMessage{});
        send(peer, ConfigurationMessage{enabledConfiguration(debugLogging)});
        send(peer, RunMessage{true});
        kernel.clearDesktopTrace();
    }
    void press(std::uint16_t key) {
        kernel.press(kKeyboard, key);
        pump();
    }
    void release(std::uint16_t key) {
        kernel.release(kKeyboard, key);
        pump();
    }
    void tap(std::uint16_t key) {
        press(key);
        release(key);
    }

    platform::VirtualMainLoop loop;
    platform::SimulatedInputKernel kernel{loop};
    platform::EvdevInput input{kernel, loop, platform::EvdevInput::Options{.watchdogThread = false}};
    platform::SimulatedSeatSessions seats{loop, kAlice};
    platform::CapturingUnifiedLog log;
    // No one may hear typed keys unless a test says the user allowed it.
    testkit::ScriptedConsent consent{loop};
    std::unique_ptr<InputService> service;
    std::vector<std::unique_ptr<Peer>> peers;
    std::vector<int> otherEnds;
    pid_t nextPid = 4000;
};

}  // namespace orvane::inputservice::testing
