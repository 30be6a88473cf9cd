// Drives the real input service on a real kernel, for counting what it asks of the kernel with
// strace (bench/syscalls-vm.sh runs it in a virtual machine, where /dev/uhid and /dev/uinput
// exist). It starts the service as the app does, over a socket pair, with every behaviour on,
// makes a keyboard through /dev/uhid (a HID keyboard, as a Bluetooth LE one is made), waits until
// the service runs on it, types one of three ways for a number of rounds in real time, then
// unplugs the keyboard and lets the service go. Only the service is traced: the command that
// starts it is given after `--`, and `--connection-fd 3` is added to it.
//
//     OrvaneRealRoad typing|taps|holds ROUNDS -- [strace -f -c -o FILE] orvane-input

#include "Orvane/Configuration/RemapConfiguration.h"
#include "Orvane/InputService/Protocol.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace orvane;
using namespace orvane::inputservice;
using namespace std::chrono_literals;

// HID usages of the keys typed.
constexpr std::uint8_t kCapsLock = 0x39;
constexpr std::uint8_t kLetters[] = {0x17, 0x1c, 0x13, 0x0c, 0x11, 0x0a};  // T Y P I N G
constexpr std::uint8_t kArrows[] = {0x0b, 0x0d, 0x0e, 0x0f};               // H J K L

// The boot keyboard's report: modifiers, a reserved byte, six keys; LEDs as output.
constexpr std::uint8_t kDescriptor[] = {
    0x05, 0x01, 0x09, 0x06, 0xa1, 0x01, 0x05, 0x07, 0x19, 0xe0, 0x29, 0xe7, 0x15, 0x00, 0x25, 0x01,
    0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08, 0x81, 0x01, 0x95, 0x05, 0x75, 0x01,
    0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91, 0x02, 0x95, 0x01, 0x75, 0x03, 0x91, 0x01, 0x95, 0x06,
    0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xc0};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "OrvaneRealRoad: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

class Keyboard {
public:
    Keyboard() {
        fd_ = ::open("/dev/uhid", O_RDWR | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0) fail("/dev/uhid");
        uhid_event event{};
        event.type = UHID_CREATE2;
        std::snprintf(reinterpret_cast<char*>(event.u.create2.name), sizeof event.u.create2.name, "Orvane Road Keyboard");
        event.u.create2.rd_size = sizeof kDescriptor;
        event.u.create2.bus = 0x05;  // Bluetooth
        event.u.create2.vendor = 0x1d50;
        event.u.create2.product = 0x6170;
        std::memcpy(event.u.create2.rd_data, kDescriptor, sizeof kDescriptor);
        write(event);
    }
    ~Keyboard() {
        uhid_event event{};
        event.type = UHID_DESTROY;
        write(event);
        ::close(fd_);
    }
    void press(std::uint8_t usage) {
        for (auto& key : keys_)
            if (key == 0) {
                key = usage;
                break;
            }
        report();
    }
    void release(std::uint8_t usage) {
        for (auto& key : keys_)
            if (key == usage) key = 0;
        report();
    }
    // What the kernel sends the keyboard (its lights) is read and dropped.
    void drain() {
        uhid_event event;
        while (::read(fd_, &event, sizeof event) > 0) {}
    }

private:
    void report() {
        uhid_event event{};
        event.type = UHID_INPUT2;
        event.u.input2.size = 8;
        std::memcpy(event.u.input2.data + 2, keys_.data(), keys_.size());
        write(event);
    }
    void write(const uhid_event& event) {
        if (::write(fd_, &event, sizeof event) != ssize_t(sizeof event)) fail("uhid write");
    }
    int fd_ = -1;
    std::array<std::uint8_t, 6> keys_{};
};

class App {
public:
    explicit App(int fd) : fd_(fd) {}
    void send(const Message& message) {
        auto frame = encode(message);
        if (::write(fd_, frame.data(), frame.size()) != ssize_t(frame.size())) fail("socket write");
    }
    // Reads the service's messages until one reports the engine running on a keyboard.
    bool waitUntilRunning(std::chrono::milliseconds limit) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[4096];
            ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0) return false;
            reader_.append(buffer, std::size_t(got));
            std::string_view payload;
            while (reader_.next(payload) == FrameReader::Result::frame) {
                auto decoded = decodePayload(payload);
                if (!decoded.message) continue;
                if (auto* status = std::get_if<StatusMessage>(&*decoded.message))
                    if (status->running && status->keyboards > 0) return true;
            }
        }
        return false;
    }

private:
    int fd_;
    FrameReader reader_;
};

void pause(Keyboard& keyboard, std::chrono::milliseconds time) {
    keyboard.drain();
    timespec span{0, long(std::chrono::nanoseconds(time).count())};
    while (span.tv_nsec >= 1'000'000'000) {
        ++span.tv_sec;
        span.tv_nsec -= 1'000'000'000;
    }
    ::nanosleep(&span, nullptr);
}

// The three ways of typing, with the engine benchmark's timing. Returns the transitions made.
int typeOnce(Keyboard& keyboard, std::string_view way) {
    if (way == "typing") {
        for (auto letter : kLetters) {
            keyboard.press(letter);
            pause(keyboard, 30ms);
            keyboard.release(letter);
            pause(keyboard, 60ms);
        }
        return 2 * int(std::size(kLetters));
    }
    if (way == "taps") {
        keyboard.press(kCapsLock);
        pause(keyboard, 60ms);
        keyboard.release(kCapsLock);
        pause(keyboard, 200ms);
        return 2;
    }
    keyboard.press(kCapsLock);
    pause(keyboard, 300ms);
    for (auto arrow : kArrows) {
        keyboard.press(arrow);
        pause(keyboard, 40ms);
        keyboard.release(arrow);
        pause(keyboard, 40ms);
    }
    keyboard.release(kCapsLock);
    pause(keyboard, 200ms);
    return 2 + 2 * int(std::size(kArrows));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || std::string_view(argv[3]) != "--") {
        std::fputs("usage: OrvaneRealRoad typing|taps|holds ROUNDS -- COMMAND...\n", stderr);
        return 2;
    }
    std::string_view way = argv[1];
    if (way != "typing" && way != "taps" && way != "holds") {
        std::fputs("OrvaneRealRoad: the way of typing is typing, taps or holds\n", stderr);
        return 2;
    }
    int rounds = std::atoi(argv[2]);
    ::signal(SIGPIPE, SIG_IGN);

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) fail("socketpair");
    pid_t child = ::fork();
    if (child < 0) fail("fork");
    if (child == 0) {
        // dup2 onto itself would keep close-on-exec.
        if (pair[0] == 3 ? ::fcntl(3, F_SETFD, 0) < 0 : ::dup2(pair[0], 3) < 0) _exit(127);
        std::vector<char*> command(argv + 4, argv + argc);
        std::string option = "--connection-fd", three = "3";
        command.push_back(option.data());
        command.push_back(three.data());
        command.push_back(nullptr);
        ::execvp(command[0], command.data());
        _exit(127);
    }
    ::close(pair[0]);
    App app(pair[1]);
    app.send(ControlMessage{});
    auto stored = RemapConfiguration::defaultConfiguration().normalized();
    for (auto& behavior : stored.behaviors) behavior.setEnabled(true);
    app.send(ConfigurationMessage{RemapEngineConfiguration::from(stored)});
    app.send(FrontmostMessage{"org.gnome.TextEditor"});
    app.send(RunMessage{true});

    int transitions = 0;
    {
        Keyboard keyboard;
        if (!app.waitUntilRunning(20s)) {
            std::fputs("OrvaneRealRoad: the service did not run on the keyboard\n", stderr);
            ::kill(child, SIGTERM);
            return 1;
        }
        // The grab waits for the desktop to take the virtual keyboard, at most a short while.
        pause(keyboard, 1s);
        for (int round = 0; round < rounds; ++round) transitions += typeOnce(keyboard, way);
        pause(keyboard, 200ms);
    }
    ::close(pair[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::printf("%s %d rounds %d transitions\n", std::string(way).c_str(), rounds, transitions);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
