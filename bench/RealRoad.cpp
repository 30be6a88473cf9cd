// Drives the real input service on a real kernel (scripts/kernel-vm.sh runs it in a virtual
// machine, where /dev/uhid and /dev/uinput exist). It starts the service as the app does, over a
// socket pair, with every behaviour on, makes a keyboard through /dev/uhid (a HID keyboard, as a
// Bluetooth LE one is made) and waits until the service runs on it. Then it either types one of
// three ways for a number of rounds in real time, for counting the service's system calls with
// strace (bench/syscalls-vm.sh), or, with `check`, types a few things and checks what the
// service's virtual keyboard puts out (scripts/kernel-check.sh). At the end it unplugs the
// keyboard and lets the service go. The command that starts the service is given after `--`
// (so only the service is traced), and `--connection-fd 3` is added to it.
//
//     OrvaneRealRoad typing|taps|holds ROUNDS -- [strace -f -o FILE] orvane-input
//     OrvaneRealRoad check 0 -- orvane-input

#include "Orvane/Configuration/RemapConfiguration.h"
#include "Orvane/InputService/Protocol.h"
#include "Platform/InputDevices.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <linux/uhid.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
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
    static constexpr std::uint8_t kA = 0x04;
    static constexpr std::uint8_t kT = 0x17;
    explicit Keyboard(const char* name = "Orvane Road Keyboard", std::uint16_t product = 0x6170) {
        fd_ = ::open("/dev/uhid", O_RDWR | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0) fail("/dev/uhid");
        uhid_event event{};
        event.type = UHID_CREATE2;
        std::snprintf(reinterpret_cast<char*>(event.u.create2.name), sizeof event.u.create2.name, "%s", name);
        event.u.create2.rd_size = sizeof kDescriptor;
        event.u.create2.bus = 0x05;  // Bluetooth
        event.u.create2.vendor = 0x1d50;
        event.u.create2.product = product;
        std::memcpy(event.u.create2.rd_data, kDescriptor, sizeof kDescriptor);
        write(event);
    }
    ~Keyboard() {
        unplug();
        ::close(fd_);
    }
    void unplug() {
        if (unplugged_) return;
        unplugged_ = true;
        uhid_event event{};
        event.type = UHID_DESTROY;
        write(event);
    }
    void press(std::uint8_t usage) {
        for (auto& key : keys_)
            if (key == 0) {
                key = usage;
                break;
            }
        report();
    }
    // Every key of the report at once, as a fast typist's roll arrives.
    void hold(std::initializer_list<std::uint8_t> usages) {
        keys_ = {};
        std::size_t i = 0;
        for (auto usage : usages)
            if (i < keys_.size()) keys_[i++] = usage;
        report();
    }
    void release(std::uint8_t usage) {
        for (auto& key : keys_)
            if (key == usage) key = 0;
        report();
    }
    // What the kernel sends the keyboard (its lights) is read and dropped.
    void drain() {
        if (unplugged_) return;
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
    bool unplugged_ = false;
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

// Reads what the desktop got so far, as a desktop reads its keyboards all the time: a reader
// that waits lets the kernel's repeats of held keys fill its buffer.
std::function<void()> keepReading;

void pause(Keyboard& keyboard, std::chrono::milliseconds time) {
    keyboard.drain();
    const auto until = std::chrono::steady_clock::now() + time;
    for (auto now = std::chrono::steady_clock::now(); now < until; now = std::chrono::steady_clock::now()) {
        auto slice = std::min<std::chrono::nanoseconds>(until - now, 20ms);
        timespec span{0, long(slice.count())};
        ::nanosleep(&span, nullptr);
        if (keepReading) keepReading();
    }
}

// What the service's virtual keyboard puts out, key by key (repeats left out).
class VirtualKeyboardReader {
public:
    VirtualKeyboardReader() {
        DIR* folder = ::opendir("/dev/input");
        if (folder == nullptr) fail("/dev/input");
        while (auto* entry = ::readdir(folder)) {
            if (std::strncmp(entry->d_name, "event", 5) != 0) continue;
            std::string path = std::string("/dev/input/") + entry->d_name;
            int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) continue;
            char name[256] = {};
            if (::ioctl(fd, EVIOCGNAME(sizeof name - 1), name) >= 0 &&
                std::string_view(name) == platform::kVirtualKeyboardName) {
                fd_ = fd;
                break;
            }
            ::close(fd);
        }
        ::closedir(folder);
        if (fd_ < 0) {
            std::fputs("OrvaneRealRoad: no virtual keyboard\n", stderr);
            std::exit(1);
        }
    }
    ~VirtualKeyboardReader() {
        keepReading = nullptr;
        ::close(fd_);
    }
    // What has come since the last look, kept until changes() takes it.
    void collect() {
        input_event events[64];
        ssize_t got;
        while ((got = ::read(fd_, events, sizeof events)) > 0)
            for (ssize_t i = 0; i < got / ssize_t(sizeof(input_event)); ++i)
                if (events[i].type == EV_KEY && events[i].value != 2)
                    seen_ += (seen_.empty() ? "" : " ") + std::string(events[i].value ? "+" : "-") +
                             std::to_string(events[i].code);
    }
    // The key changes since the last call, as "+30 -30" (Linux key codes).
    std::string changes() {
        collect();
        return std::exchange(seen_, std::string());
    }
    bool anyKeyDown() const {
        std::uint8_t keys[KEY_MAX / 8 + 1] = {};
        if (::ioctl(fd_, EVIOCGKEY(sizeof keys), keys) < 0) return true;
        for (auto byte : keys)
            if (byte != 0) return true;
        return false;
    }

private:
    int fd_ = -1;
    std::string seen_;
};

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

// Types a few things and checks what reaches the desktop through the virtual keyboard: the
// trigger's tap and hold, a plain key, a shift hold, a roll across two keyboards read in one
// turn (the service stopped while they type), a hold across two keyboards while the service is
// stopped 1.3 s, a key held through a stop of 3 s with keys typed behind it, and a keyboard
// unplugged with keys down.
int check(Keyboard& keyboard, pid_t service) {
    VirtualKeyboardReader desktop;
    keepReading = [&desktop] { desktop.collect(); };
    int failures = 0;
    auto code = [](int linuxKey, bool down) { return (down ? "+" : "-") + std::to_string(linuxKey); };
    // Where `change` is among the changes seen, from `from` on.
    auto find = [](const std::string& seen, const std::string& change, std::size_t from = 0) {
        return (" " + seen + " ").find(" " + change + " ", from);
    };
    auto report = [&](bool ok, const char* what, const std::string& seen) {
        std::printf("%s %s: %s\n", ok ? "ok  " : "FAIL", what, seen.c_str());
        if (!ok) ++failures;
    };
    // Each wanted change is among what was seen, in this order.
    auto expect = [&](const char* what, const std::string& seen, std::initializer_list<std::string> wanted) {
        std::size_t from = 0;
        bool ok = true;
        for (const auto& change : wanted) {
            auto at = find(seen, change, from);
            if (at == std::string::npos) {
                ok = false;
                break;
            }
            from = at + change.size() + 1;
        }
        report(ok, what, seen);
    };
    desktop.changes();

    keyboard.press(kCapsLock);
    pause(keyboard, 60ms);
    keyboard.release(kCapsLock);
    pause(keyboard, 300ms);
    auto esc = desktop.changes();
    expect("Caps Lock tapped types Escape", esc, {code(KEY_ESC, true), code(KEY_ESC, false)});

    keyboard.press(kCapsLock);
    pause(keyboard, 300ms);
    keyboard.press(kArrows[0]);
    pause(keyboard, 40ms);
    keyboard.release(kArrows[0]);
    pause(keyboard, 40ms);
    keyboard.release(kCapsLock);
    pause(keyboard, 300ms);
    auto left = desktop.changes();
    expect("Caps Lock held with H types Left", left, {code(KEY_LEFT, true), code(KEY_LEFT, false)});
    report(find(left, code(KEY_ESC, true)) == std::string::npos && find(left, code(KEY_H, true)) == std::string::npos,
           "Caps Lock held with H types neither Escape nor h", left);

    // Caps Lock and H in one report, then both up in one report: the trigger is judged first.
    keyboard.hold({kCapsLock, kArrows[0]});
    pause(keyboard, 40ms);
    keyboard.hold({});
    pause(keyboard, 300ms);
    auto rolled = desktop.changes();
    expect("Caps Lock rolled into H in one report types Left", rolled, {code(KEY_LEFT, true), code(KEY_LEFT, false)});
    report(find(rolled, code(KEY_ESC, true)) == std::string::npos && find(rolled, code(KEY_H, true)) == std::string::npos,
           "Caps Lock rolled into H types neither Escape nor h", rolled);

    // A key held for `time`, then what reached the desktop once it is judged.
    auto typed = [&](std::uint8_t usage, std::chrono::milliseconds time) {
        keyboard.press(usage);
        pause(keyboard, time);
        keyboard.release(usage);
        pause(keyboard, 300ms);
        return desktop.changes();
    };
    expect("A tapped types a", typed(Keyboard::kA, 30ms), {code(KEY_A, true), code(KEY_A, false)});
    // A has a symbol hold, "(" (Shift and 9 on a US layout); T a shift hold.
    expect("A held types (", typed(Keyboard::kA, 500ms),
           {code(KEY_LEFTSHIFT, true), code(KEY_9, true), code(KEY_9, false), code(KEY_LEFTSHIFT, false)});
    expect("T held types T", typed(Keyboard::kT, 500ms),
           {code(KEY_LEFTSHIFT, true), code(KEY_T, true), code(KEY_T, false), code(KEY_LEFTSHIFT, false)});

    {
        // A second keyboard. The service is stopped while both type, so that it reads them in
        // one loop turn; a key typed first on either must be judged first.
        Keyboard other("Orvane Road Keyboard 2", 0x6171);
        auto both = [&](std::chrono::milliseconds time) {
            other.drain();
            pause(keyboard, time);
        };
        both(1s);
        desktop.changes();
        auto stopped = [&](auto typing) {
            ::kill(service, SIGSTOP);
            typing();
            ::kill(service, SIGCONT);
        };
        stopped([&] {
            other.press(kArrows[0]);
            other.release(kArrows[0]);
            both(10ms);
            keyboard.press(kCapsLock);
            both(10ms);
        });
        both(60ms);
        keyboard.release(kCapsLock);
        both(300ms);
        auto first = desktop.changes();
        expect("H on one keyboard, then Caps Lock on another, read together, type h, then Escape", first,
               {code(KEY_H, true), code(KEY_H, false), code(KEY_ESC, true), code(KEY_ESC, false)});
        report(find(first, code(KEY_LEFT, true)) == std::string::npos, "that roll types no Left", first);

        keyboard.press(kCapsLock);
        both(300ms);
        stopped([&] {
            other.press(kArrows[0]);
            both(10ms);
            keyboard.release(kCapsLock);
            both(10ms);
        });
        both(60ms);
        other.release(kArrows[0]);
        both(300ms);
        auto second = desktop.changes();
        expect("H on one keyboard while Caps Lock is held on another, read together, types Left", second,
               {code(KEY_LEFT, true), code(KEY_LEFT, false)});
        report(find(second, code(KEY_H, true)) == std::string::npos, "that roll types no h", second);
        report(!desktop.anyKeyDown(), "the two keyboards leave no key down", second);

        // The service stopped longer than the watchdog's limit (a frozen or swapped-out
        // process): what was typed keeps its own times and order when it comes back.
        stopped([&] {
            keyboard.press(kCapsLock);
            both(400ms);
            other.press(kArrows[0]);
            both(30ms);
            other.release(kArrows[0]);
            both(400ms);
            keyboard.release(kCapsLock);
            both(470ms);
        });
        both(300ms);
        auto late = desktop.changes();
        expect("Caps Lock held on one keyboard and H on another, the service stopped 1.3 s, types Left", late,
               {code(KEY_LEFT, true), code(KEY_LEFT, false)});
        report(find(late, code(KEY_H, true)) == std::string::npos && find(late, code(KEY_ESC, true)) == std::string::npos,
               "that stop types neither h nor Escape", late);

        // A key held through a stop of 3 s: its repeats would fill the buffer and push out
        // what is typed behind it. (One key: each Left the layer types is twenty events to the
        // virtual keyboard, and a reader's buffer holds 63.)
        keyboard.press(kCapsLock);
        both(300ms);
        stopped([&] {
            both(2500ms);
            keyboard.press(kArrows[0]);
            both(30ms);
            keyboard.release(kArrows[0]);
            both(470ms);
        });
        keyboard.release(kCapsLock);
        both(300ms);
        auto held = desktop.changes();
        expect("Caps Lock held through a stop of 3 s keeps the Left typed behind it", held,
               {code(KEY_LEFT, true), code(KEY_LEFT, false)});
        report(!desktop.anyKeyDown(), "the stops leave no key down", held);
    }

    keyboard.press(kCapsLock);
    pause(keyboard, 300ms);
    keyboard.press(Keyboard::kA);
    pause(keyboard, 100ms);
    keyboard.unplug();
    pause(keyboard, 500ms);
    desktop.changes();
    bool stuck = desktop.anyKeyDown();
    std::printf("%s a keyboard unplugged with keys down leaves none down at the desktop\n", stuck ? "FAIL" : "ok  ");
    if (stuck) ++failures;
    return failures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || std::string_view(argv[3]) != "--") {
        std::fputs("usage: OrvaneRealRoad typing|taps|holds|check ROUNDS -- COMMAND...\n", stderr);
        return 2;
    }
    std::string_view way = argv[1];
    if (way != "typing" && way != "taps" && way != "holds" && way != "check") {
        std::fputs("OrvaneRealRoad: the way of typing is typing, taps, holds or check\n", stderr);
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
    bool failed = false;
    {
        Keyboard keyboard;
        if (!app.waitUntilRunning(20s)) {
            std::fputs("OrvaneRealRoad: the service did not run on the keyboard\n", stderr);
            ::kill(child, SIGTERM);
            return 1;
        }
        // The grab waits for the desktop to take the virtual keyboard, at most a short while.
        pause(keyboard, 1s);
        if (way == "check") {
            failed = check(keyboard, child) > 0;
        } else {
            for (int round = 0; round < rounds; ++round) transitions += typeOnce(keyboard, way);
            pause(keyboard, 200ms);
        }
    }
    ::close(pair[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (way != "check") std::printf("%s %d rounds %d transitions\n", std::string(way).c_str(), rounds, transitions);
    return !failed && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
