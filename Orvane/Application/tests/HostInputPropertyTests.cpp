// Thousands of seeded random streams over the Linux input backend and a simulated kernel: one
// to three keyboards with presses, releases and repeats, dropped events, keyboards unplugged
// mid-hold and plugged again, the tap switched off and on, made and destroyed, and the loop
// stalled past the watchdog. The tap passes everything, so every key press must reach the
// desktop as it was typed. Two properties must hold at the end of each stream: once every
// physical key is up, nothing is down on the virtual keyboard or at the desktop; and every
// press of a letter typed it exactly once (a seat's press: the same letter held on two
// keyboards is one press). A press whose events the kernel dropped, or that was still unread
// when its keyboard went away, may be lost, never doubled.

#include "Platform/EvdevInput.h"
#include "Platform/SimulatedInputKernel.h"
#include "Platform/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>

using namespace platform;
using namespace std::chrono_literals;

namespace {

constexpr int kStreams = 20000;
constexpr int kStepsPerStream = 40;

constexpr std::uint16_t kLetters[] = {KEY_A, KEY_S, KEY_D, KEY_F};
constexpr std::uint16_t kOtherKeys[] = {KEY_LEFTSHIFT, KEY_RIGHTSHIFT, KEY_LEFTCTRL, KEY_CAPSLOCK};

bool isLetter(std::uint16_t code) { return std::find(std::begin(kLetters), std::end(kLetters), code) != std::end(kLetters); }

// Passes everything and turns itself back on after the watchdog's notice, as the engine does.
class PassingClient final : public EventTapClient {
public:
    TapAction handleTapEvent(KeyEvent& event) override {
        if (event.type == KeyEventType::tapDisabledByTimeout && tap != nullptr) tap->setEnabled(true);
        return TapAction::pass;
    }
    EventTap* tap = nullptr;
};

class Stream {
public:
    explicit Stream(std::uint32_t seed) : random_(seed) {
        int keyboards = 1 + roll(3);
        for (int i = 0; i < keyboards; ++i) plugKeyboard();
        makeTap();
        loop_.runUntilIdle();
    }

    void run() {
        for (int step = 0; step < kStepsPerStream; ++step) randomStep();
        // Every key comes up, the loop runs, and whatever stall there was is over.
        stalled_ = 0;
        for (auto& [node, keyboard] : keyboards_) {
            auto held = keyboard.held;
            for (auto code : held) release(node, code);
        }
        settle();
        loop_.advanceBy(2s);
        settle();
    }

    std::string verdict() const {
        std::ostringstream problems;
        if (kernel_.anyVirtualKeyDown()) problems << "a key is still down on the virtual keyboard\n";
        if (kernel_.anyDesktopKeyDown()) problems << "a key is still down at the desktop\n";
        for (auto code : kLetters) {
            int typed = kernel_.desktopPresses(code);
            auto found = presses_.find(code);
            int certain = found == presses_.end() ? 0 : found->second.certain;
            int uncertain = found == presses_.end() ? 0 : found->second.uncertain;
            if (typed < certain || typed > certain + uncertain)
                problems << "key " << code << " typed " << typed << " times for " << certain << " presses (and "
                         << uncertain << " that may be lost)\n";
        }
        if (problems.str().empty()) return {};
        problems << "desktop: " << kernel_.desktopTrace() << "\nsteps:\n";
        for (const auto& line : log_) problems << "  " << line << "\n";
        return problems.str();
    }

private:
    struct Keyboard {
        std::vector<std::uint16_t> held;
        // Letters released since the loop last read this keyboard.
        std::vector<std::uint16_t> unreadReleases;
        // Held when the watchdog let go of the virtual keyboard: up at the desktop since.
        std::vector<std::uint16_t> stale;
    };
    struct Count {
        int certain = 0;
        int uncertain = 0;
    };

    int roll(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
    bool chance(int percent) { return roll(100) < percent; }

    void randomStep() {
        int choice = roll(100);
        if (choice < 40) {
            pressRandom();
        } else if (choice < 72) {
            releaseRandom();
        } else if (choice < 78) {
            repeatRandom();
        } else if (choice < 81) {
            dropRandom();
        } else if (choice < 84) {
            unplugRandom();
        } else if (choice < 87) {
            if (keyboards_.size() < 3) plugKeyboard();
        } else if (choice < 91) {
            if (tap_ && !stalled_) {
                bool enabled = !tap_->isEnabled();
                log_.push_back(enabled ? "tap on" : "tap off");
                tap_->setEnabled(enabled);
            }
        } else if (choice < 94) {
            if (!stalled_) {
                if (tap_) {
                    log_.push_back("tap destroyed");
                    client_.tap = nullptr;
                    tap_.reset();
                } else {
                    makeTap();
                }
            }
        } else if (choice < 97) {
            if (!stalled_ && tap_) {
                log_.push_back("stall begins");
                stalled_ = 1 + roll(6);
            }
        }
        advance();
    }

    // Time passes; the loop runs unless it stands still, and a stall ends with the watchdog.
    void advance() {
        if (stalled_ > 0) {
            loop_.virtualClock().advance(std::chrono::milliseconds(1 + roll(40)));
            if (--stalled_ == 0) {
                input_->checkWatchdog();
                loop_.virtualClock().advance(EvdevInput::kWatchdogLimit);
                input_->checkWatchdog();
                loop_.virtualClock().advance(1ms);
                log_.push_back("watchdog");
                for (auto& [node, keyboard] : keyboards_) keyboard.stale = keyboard.held;
                settle();
            }
            return;
        }
        loop_.advanceBy(std::chrono::milliseconds(1 + roll(40)));
        settle();
    }

    void settle() {
        loop_.runUntilIdle();
        unreadPresses_.clear();
        for (auto& [node, keyboard] : keyboards_) keyboard.unreadReleases.clear();
    }

    void makeTap() {
        auto tap = input_->createTap(client_);
        ASSERT_NE(tap, nullptr);
        ASSERT_TRUE(tap->attach());
        tap_ = std::move(tap);
        client_.tap = tap_.get();
        log_.push_back("tap made");
    }

    void plugKeyboard() {
        std::string node = "event" + std::to_string(10 + nextNode_++);
        kernel_.plug(node);
        keyboards_[node];
        log_.push_back("plug " + node);
    }

    std::string pickKeyboard() {
        auto it = keyboards_.begin();
        std::advance(it, roll(int(keyboards_.size())));
        return it->first;
    }

    void pressRandom() {
        if (keyboards_.empty()) return;
        auto node = pickKeyboard();
        auto& keyboard = keyboards_[node];
        std::uint16_t code = chance(60) ? kLetters[roll(4)] : kOtherKeys[roll(4)];
        if (std::find(keyboard.held.begin(), keyboard.held.end(), code) != keyboard.held.end()) return;
        // A seat's press: the letter was up on every keyboard. Held elsewhere only where the
        // watchdog let it go at the desktop, or by a keyboard that reaches the desktop directly
        // while the loop stands still (the desktop has that keyboard's keys at once, the rest
        // later), the press may type it again, or not.
        // So may a press that reaches the desktop directly while the loop stands still: a release
        // on a grabbed keyboard that the loop has yet to read may still hold the letter there.
        if (isLetter(code) && seatCount(code) == 0 && stalled_ > 0 && !kernel_.isGrabbed(node)) {
            ++presses_[code].uncertain;
        } else if (isLetter(code) && seatCount(code) == 0) {
            ++presses_[code].certain;
            unreadPresses_.emplace_back(node, code);
        } else if (isLetter(code) && (stalled_ > 0 || seatCount(code) == staleCount(code))) {
            ++presses_[code].uncertain;
        }
        keyboard.held.push_back(code);
        kernel_.press(node, code);
        log_.push_back("press " + std::to_string(code) + " on " + node);
    }

    void releaseRandom() {
        std::vector<std::pair<std::string, std::uint16_t>> held;
        for (auto& [node, keyboard] : keyboards_)
            for (auto code : keyboard.held) held.emplace_back(node, code);
        if (held.empty()) return;
        auto [node, code] = held[std::size_t(roll(int(held.size())))];
        release(node, code);
    }

    void release(const std::string& node, std::uint16_t code) {
        std::erase(keyboards_[node].held, code);
        std::erase(keyboards_[node].stale, code);
        if (isLetter(code)) keyboards_[node].unreadReleases.push_back(code);
        kernel_.release(node, code);
        log_.push_back("release " + std::to_string(code) + " on " + node);
    }

    void repeatRandom() {
        if (keyboards_.empty()) return;
        auto node = pickKeyboard();
        auto& keyboard = keyboards_[node];
        if (keyboard.held.empty()) return;
        auto code = keyboard.held[std::size_t(roll(int(keyboard.held.size())))];
        kernel_.key(node, code, 2);
        log_.push_back("repeat " + std::to_string(code) + " on " + node);
    }

    // What the loop has not read of a keyboard may be lost with it: its presses, and the
    // presses elsewhere of a letter whose release it loses (the catch-up releases it later).
    void loseUnread(const std::string& lost) {
        auto& releases = keyboards_[lost].unreadReleases;
        std::erase_if(unreadPresses_, [&](const std::pair<std::string, std::uint16_t>& press) {
            auto [node, code] = press;
            if (node != lost && std::find(releases.begin(), releases.end(), code) == releases.end()) return false;
            --presses_[code].certain;
            ++presses_[code].uncertain;
            return true;
        });
        releases.clear();
    }

    void dropRandom() {
        if (keyboards_.empty()) return;
        auto node = pickKeyboard();
        loseUnread(node);
        kernel_.dropEvents(node);
        log_.push_back("events dropped on " + node);
    }

    void unplugRandom() {
        if (keyboards_.empty()) return;
        auto node = pickKeyboard();
        loseUnread(node);
        kernel_.unplug(node);
        keyboards_.erase(node);
        log_.push_back("unplug " + node);
    }

    int seatCount(std::uint16_t code) const {
        int count = 0;
        for (const auto& [node, keyboard] : keyboards_)
            count += int(std::count(keyboard.held.begin(), keyboard.held.end(), code));
        return count;
    }

    int staleCount(std::uint16_t code) const {
        int count = 0;
        for (const auto& [node, keyboard] : keyboards_)
            count += int(std::count(keyboard.stale.begin(), keyboard.stale.end(), code));
        return count;
    }

    std::mt19937 random_;
    VirtualMainLoop loop_;
    SimulatedInputKernel kernel_{loop_};
    std::unique_ptr<EvdevInput> input_ =
        std::make_unique<EvdevInput>(kernel_, loop_, EvdevInput::Options{.watchdogThread = false});
    PassingClient client_;
    std::unique_ptr<EventTap> tap_;
    std::map<std::string, Keyboard> keyboards_;
    std::map<std::uint16_t, Count> presses_;
    // Letters pressed since the loop last ran, each counted as a seat's press.
    std::vector<std::pair<std::string, std::uint16_t>> unreadPresses_;
    int nextNode_ = 0;
    int stalled_ = 0;
    std::vector<std::string> log_;
};

}  // namespace

TEST(HostInputProperties, NoKeyStuckLostOrTypedTwice) {
    for (std::uint32_t seed = 1; seed <= kStreams; ++seed) {
        Stream stream(seed);
        stream.run();
        auto verdict = stream.verdict();
        ASSERT_TRUE(verdict.empty()) << "seed " << seed << ":\n" << verdict;
    }
}
