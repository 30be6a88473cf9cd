// The service's message handling under arbitrary input: peers of the active user and of others
// connect, write any bytes (and well-formed messages, to reach deeper), hang up, and the seat
// changes hands while keys go down and up. Built by scripts/fuzz.sh with libFuzzer, ASan and
// UBSan; any crash, leak or undefined behaviour is a finding, and so is a peer hearing what is
// not its to hear: hot keys, the Fn key, the Caps Lock state and debug lines go to the
// controller alone, debug lines only once the user allowed it (the test's authority answers
// when the input says), and the Fn key is the only modifier told. Afterwards, with every key up
// and every peer gone, nothing may be held down at the desktop.

#include "Orvane/Configuration/RemapConfiguration.h"
#include "Orvane/InputService/InputService.h"
#include "Orvane/InputService/Protocol.h"
#include "Platform/EvdevInput.h"
#include "Platform/SeatSessions.h"
#include "Platform/SimulatedInputKernel.h"
#include "Platform/Testing/ScriptedConsent.h"
#include "Platform/UnifiedLog.h"
#include "Platform/VirtualMainLoop.h"

#include <linux/input.h>
#include <poll.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace orvane;
using namespace orvane::inputservice;

constexpr const char* kKeyboard = "event3";
constexpr uid_t kUsers[] = {1000, 1000, 1000, 1001, 1002};
constexpr std::uint16_t kKeys[] = {KEY_CAPSLOCK, KEY_H, KEY_J,     KEY_A,        KEY_LEFTCTRL,
                                   KEY_LEFTSHIFT, KEY_K, KEY_FN, KEY_RIGHTALT, KEY_LEFTALT};

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::string bytes(std::size_t count) {
        count = std::min(count, size_ - std::min(at_, size_));
        std::string out(reinterpret_cast<const char*>(data_ + at_), count);
        at_ += count;
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

struct Peer {
    int fd = -1;
    int serviceFd = -1;
    FrameReader reader;
    // What the service last told this peer of itself.
    bool controlling = false;
    KeyNames keyNames = KeyNames::off;
};

// Reads what the service sent `peer`, and stops the run when any of it was not the peer's to hear.
void hear(Peer& peer) {
    char buffer[65536];
    ssize_t got;
    while ((got = ::recv(peer.fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
        peer.reader.append(buffer, std::size_t(got));
        std::string_view payload;
        while (peer.reader.next(payload) == FrameReader::Result::frame) {
            auto decoded = decodePayload(payload);
            if (!decoded.message) std::abort();
            const auto& message = *decoded.message;
            if (auto* status = std::get_if<StatusMessage>(&message)) {
                peer.controlling = status->controlling;
                peer.keyNames = status->keyNames;
                if (status->capsLock && !status->controlling) std::abort();
                if (status->keyNames != KeyNames::off && !status->controlling) std::abort();
            } else if (std::holds_alternative<HotkeyMessage>(message)) {
                if (!peer.controlling) std::abort();
            } else if (auto* flags = std::get_if<FlagsMessage>(&message)) {
                if (!peer.controlling || (flags->flags & ~platform::eventflags::function) != 0) std::abort();
            } else if (std::holds_alternative<DebugLineMessage>(message)) {
                if (!peer.controlling || peer.keyNames != KeyNames::allowed) std::abort();
            }
        }
    }
}

Message wellFormed(Input& in) {
    switch (in.byte() % 7) {
    case 0: return ControlMessage{};
    case 1: {
        auto configuration = RemapEngineConfiguration::from(RemapConfiguration::defaultConfiguration().normalized());
        configuration.debugLoggingEnabled = in.byte() & 1;
        configuration.isEnabled = in.byte() & 1;
        return ConfigurationMessage{configuration};
    }
    case 2: return RunMessage{bool(in.byte() & 1)};
    case 3: return FrontmostMessage{in.bytes(in.byte() % 16)};
    case 4: return HotkeysMessage{{WatchedHotkey{in.byte(), 40, std::uint32_t(in.byte()) << 8}}, bool(in.byte() & 1)};
    case 5: return WatchFlagsMessage{bool(in.byte() & 1)};
    default: return StatusMessage{};
    }
}

bool readable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0 && entry.revents != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    decodePayload(std::string_view(reinterpret_cast<const char*>(data), size));

    platform::VirtualMainLoop loop;
    platform::SimulatedInputKernel kernel{loop};
    kernel.plug(kKeyboard);
    platform::EvdevInput input{kernel, loop, platform::EvdevInput::Options{.watchdogThread = false}};
    platform::SimulatedSeatSessions seats{loop, 1000};
    platform::CapturingUnifiedLog log;
    testkit::ScriptedConsent consent{loop};
    consent.standing.reset();
    std::vector<Peer> peers;
    std::vector<std::uint16_t> held;
    {
        InputService service{InputServiceHosts{loop, input, seats, log, consent}};
        auto pump = [&] {
            loop.runUntilIdle();
            for (int round = 0; round < 64; ++round) {
                bool any = false;
                for (const auto& peer : peers) {
                    if (peer.serviceFd < 0 || !loop.isWatched(peer.serviceFd) || !readable(peer.serviceFd)) continue;
                    loop.signalReadable(peer.serviceFd);
                    any = true;
                }
                if (!any) break;
                loop.runUntilIdle();
            }
            for (auto& peer : peers)
                if (peer.fd >= 0) hear(peer);
        };
        Input in(data, size);
        while (!in.empty()) {
            std::uint8_t op = in.byte();
            Peer* peer = peers.empty() ? nullptr : &peers[in.byte() % peers.size()];
            switch (op % 9) {
            case 0: {
                if (peers.size() >= 8) break;
                int pair[2];
                if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0) break;
                uid_t user = kUsers[in.byte() % std::size(kUsers)];
                peers.push_back(Peer{pair[1], pair[0], {}, false, KeyNames::off});
                if (!service.addConnection(pair[0], PeerCredentials{user, pid_t(100 + peers.size()), 1}))
                    peers.back().serviceFd = -1;
                break;
            }
            case 1:
                if (peer && peer->fd >= 0) {
                    auto bytes = in.bytes(in.byte());
                    (void)!::send(peer->fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                }
                break;
            case 2:
                if (peer && peer->fd >= 0) {
                    auto frame = encode(wellFormed(in));
                    (void)!::send(peer->fd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                }
                break;
            case 3:
                if (peer && peer->fd >= 0) {
                    ::close(peer->fd);
                    peer->fd = -1;
                }
                break;
            case 4: {
                auto key = kKeys[in.byte() % std::size(kKeys)];
                auto found = std::find(held.begin(), held.end(), key);
                if (found == held.end()) {
                    kernel.press(kKeyboard, key);
                    held.push_back(key);
                } else {
                    kernel.release(kKeyboard, key);
                    held.erase(found);
                }
                break;
            }
            case 5: loop.advanceBy(std::chrono::milliseconds(in.byte() * 20)); break;
            case 6: seats.activate(kUsers[in.byte() % std::size(kUsers)]); break;
            case 7:
                consent.answer(in.byte() & 1 ? platform::KeyRecordingConsent::Answer::granted
                                             : platform::KeyRecordingConsent::Answer::refused);
                break;
            default: pump(); break;
            }
            pump();
        }
        for (auto key : held) kernel.release(kKeyboard, key);
        for (auto& p : peers)
            if (p.fd >= 0) ::close(p.fd), p.fd = -1;
        pump();
        loop.advanceBy(std::chrono::seconds(10));
        pump();
        if (kernel.anyVirtualKeyDown()) std::abort();
    }
    return 0;
}
