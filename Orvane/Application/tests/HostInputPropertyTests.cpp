// Thousands of seeded random streams over the Linux input backend and a simulated kernel: one
// to three keyboards with presses, releases and repeats (left and right modifiers and Caps Lock
// among them, keys that pile up unread in one read while the loop is busy, and rolls whose
// release and press share one report), dropped events, keyboards unplugged
// mid-hold and plugged again, the tap switched off and on, made and destroyed while input
// waits, and the loop stalled past the watchdog. In three streams of four the tap passes
// everything, so every key press must reach the desktop as it was typed; in the fourth the
// whole engine runs the tap (Caps Lock holds and taps, HJKL, remapping switched off and on,
// stops and starts). At the end of each stream, once every physical key is up, nothing is
// down on the virtual keyboard or at the desktop. Where the tap passes everything, also: every
// press of a letter typed it exactly once (a seat's press: the same letter held on two
// keyboards is one press), where a press whose events the kernel dropped, or that was still
// unread when its keyboard went away, may be lost, never doubled; and each time the loop has
// caught up, the desktop holds exactly the keys the keyboards hold (a modifier held while the
// tap goes away stays held), less those the watchdog let go.

#include "Orvane/Configuration/RemapConfiguration.h"
#include "Orvane/Engine/RemapEngine.h"
#include "Orvane/Engine/RemapEngineConfiguration.h"
#include "Platform/EvdevInput.h"
#include "Platform/ModifierLockService.h"
#include "Platform/ProcessEnvironment.h"
#include "Platform/SimulatedInputKernel.h"
#include "Platform/UnifiedLog.h"
#include "Platform/VirtualMainLoop.h"
#include "Platform/Workspace.h"

#include <gtest/gtest.h>

#include <map>
#include <span>
#include <random>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

using namespace platform;
using namespace std::chrono_literals;

namespace {

constexpr int kStreams = 20000;
constexpr int kStepsPerStream = 40;

constexpr std::uint16_t kLetters[] = {KEY_A, KEY_S, KEY_D, KEY_F};
constexpr std::uint16_t kOtherKeys[] = {KEY_LEFTSHIFT, KEY_RIGHTSHIFT, KEY_LEFTCTRL, KEY_RIGHTCTRL, KEY_RIGHTALT, KEY_RIGHTMETA, KEY_CAPSLOCK};
// The engine's streams type these instead of the letters: the trigger's layer takes them.
constexpr std::uint16_t kLayerKeys[] = {KEY_H, KEY_J, KEY_K, KEY_L};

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
    Stream(std::uint32_t seed, bool withEngine) : random_(seed) {
        int keyboards = 1 + roll(3);
        for (int i = 0; i < keyboards; ++i) plugKeyboard();
        if (withEngine) {
            engine_ = std::make_unique<orvane::RemapEngine>(
                orvane::RemapEngineServices{loop_, *input_, *input_, locks_, workspace_, engineLog_, sink_});
            configuration_ = orvane::RemapEngineConfiguration::from(orvane::RemapConfiguration::defaultConfiguration().normalized());
            configuration_.isEnabled = true;
            engine_->update(configuration_);
            engine_->start();
            steps_.push_back("engine started");
        } else {
            makeTap();
        }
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
        if (!mismatch_.empty()) problems << mismatch_ << "\n";
        for (auto code : kLetters) {
            if (engine_) break;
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
        for (const auto& line : steps_) problems << "  " << line << "\n";
        return problems.str();
    }

private:
    struct Keyboard {
        std::vector<std::uint16_t> held;
        // Letters released since the loop last read this keyboard.
        std::vector<std::uint16_t> unreadReleases;
        // Its events were dropped since the loop last read it: what comes before the read is
        // thrown away with the rest, and only the key state is caught up.
        bool dropped = false;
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
        } else if (choice < 91 && engine_) {
            if (!stalled_) {
                configuration_.isEnabled = !configuration_.isEnabled;
                steps_.push_back(configuration_.isEnabled ? "remapping on" : "remapping off");
                engine_->update(configuration_);
            }
        } else if (choice < 94 && engine_) {
            if (!stalled_) {
                bool running = engine_->isRunning();
                steps_.push_back(running ? "engine stopped" : "engine started");
                if (running)
                    engine_->stop();
                else
                    engine_->start();
            }
        } else if (choice < 91) {
            if (tap_ && !stalled_) {
                bool enabled = !tap_->isEnabled();
                steps_.push_back(enabled ? "tap on" : "tap off");
                tap_->setEnabled(enabled);
            }
        } else if (choice < 94) {
            if (!stalled_) {
                if (tap_) {
                    steps_.push_back("tap destroyed");
                    client_.tap = nullptr;
                    tap_.reset();
                } else {
                    makeTap();
                }
            }
        } else if (choice < 97) {
            if (!stalled_ && (tap_ || engine_)) {
                steps_.push_back("stall begins");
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
                steps_.push_back("watchdog");
                for (auto& [node, keyboard] : keyboards_) stale_.insert(keyboard.held.begin(), keyboard.held.end());
                settle();
            }
            return;
        }
        // Now and then the loop is busy for a step: input waits while the grabs change.
        if (chance(15)) {
            loop_.virtualClock().advance(std::chrono::milliseconds(1 + roll(40)));
            return;
        }
        loop_.advanceBy(std::chrono::milliseconds(1 + roll(40)));
        settle();
    }

    void checkDesktopHoldsWhatTheKeyboardsHold() {
        if (engine_ || !mismatch_.empty()) return;
        for (auto group : {std::span<const std::uint16_t>(kLetters), std::span<const std::uint16_t>(kOtherKeys)}) {
            for (auto code : group) {
                // A key the watchdog let go while held is up at the desktop until every
                // keyboard has let go of it: the same key pressed on another does not bring it back.
                if (stale_.count(code) > 0) continue;
                bool held = seatCount(code) > 0;
                if (kernel_.desktopKeyDown(code) == held) continue;
                mismatch_ = "after step " + std::to_string(steps_.size()) + ", key " + std::to_string(code) +
                            (held ? " is held but up at the desktop" : " is up but held at the desktop");
                return;
            }
        }
    }

    void settle() {
        loop_.runUntilIdle();
        forgetStale();
        checkDesktopHoldsWhatTheKeyboardsHold();
        unreadPresses_.clear();
        unreadHeldElsewhere_.clear();
        unreadGoneReleases_.clear();
        for (auto& [node, keyboard] : keyboards_) {
            keyboard.unreadReleases.clear();
            keyboard.dropped = false;
        }
    }

    void makeTap() {
        auto tap = input_->createTap(client_);
        ASSERT_NE(tap, nullptr);
        ASSERT_TRUE(tap->attach());
        tap_ = std::move(tap);
        client_.tap = tap_.get();
        steps_.push_back("tap made");
    }

    void plugKeyboard() {
        std::string node = "event" + std::to_string(10 + nextNode_++);
        kernel_.plug(node);
        keyboards_[node];
        steps_.push_back("plug " + node);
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
        std::uint16_t code = chance(60) ? (engine_ ? kLayerKeys : kLetters)[roll(4)] : kOtherKeys[roll(int(std::size(kOtherKeys)))];
        if (std::find(keyboard.held.begin(), keyboard.held.end(), code) != keyboard.held.end()) return;
        if (engine_ && !keyboard.held.empty() && chance(30)) {
            // A roll: the last key comes up in the same report as this one goes down.
            auto up = keyboard.held.back();
            keyboard.held.back() = code;
            kernel_.report(node, {{up, 0}, {code, 1}});
            steps_.push_back("roll " + std::to_string(up) + " into " + std::to_string(code) + " on " + node);
            return;
        }
        // A seat's press (the letter is up on every keyboard) types it once. It may type it or
        // not where the desktop's view and the loop's part: after a drop on its keyboard that
        // the loop has not read yet (the kernel throws such events away), or while a release
        // of the letter waits for the loop (the desktop may still hold the letter when the
        // press reaches it, directly from a keyboard not grabbed, or first, as the loop reads
        // each keyboard in turn).
        bool letter = isLetter(code);
        bool seatPress = letter && seatCount(code) == 0;
        if (seatPress && (keyboard.dropped || releaseUnreadElsewhere(node, code))) {
            ++presses_[code].uncertain;
        } else if (seatPress) {
            ++presses_[code].certain;
            unreadPresses_.emplace_back(node, code);
        } else if (letter && (stalled_ > 0 || stale_.count(code) > 0)) {
            // Held elsewhere, it is no seat's press, but where the watchdog let it go at the
            // desktop, or the loop stands still while the other keyboard speaks to the desktop
            // directly, the press may type it again.
            ++presses_[code].uncertain;
            // The other way round too: pressed here directly while the loop stands still, it
            // reaches the desktop before the waiting press of the same letter, which then meets
            // it held and types nothing.
            if (stalled_ > 0 && !kernel_.isGrabbed(node)) {
                std::erase_if(unreadPresses_, [&](const std::pair<std::string, std::uint16_t>& press) {
                    if (press.first == node || press.second != code) return false;
                    --presses_[code].certain;
                    ++presses_[code].uncertain;
                    return true;
                });
            }
        } else if (letter) {
            // Held elsewhere: typed again only if that keyboard's release reaches the desktop
            // before this press is read (see release()).
            unreadHeldElsewhere_.emplace_back(node, code);
        }
        keyboard.held.push_back(code);
        kernel_.press(node, code);
        steps_.push_back("press " + std::to_string(code) + " on " + node);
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
        if (isLetter(code)) keyboards_[node].unreadReleases.push_back(code);
        if (isLetter(code)) pressesElsewhereMayTypeAgain(node, code);
        kernel_.release(node, code);
        steps_.push_back("release " + std::to_string(code) + " on " + node);
    }

    // A press of the letter elsewhere that the loop has yet to read may come to the desktop
    // after this keyboard lets go of it (a release or an unplug reaches the desktop at once from
    // a keyboard not grabbed, and the loop reads each keyboard's waiting events in turn): the
    // desktop may type it again.
    void pressesElsewhereMayTypeAgain(const std::string& node, std::uint16_t code) {
        std::erase_if(unreadHeldElsewhere_, [&](const std::pair<std::string, std::uint16_t>& press) {
            if (press.first == node || press.second != code) return false;
            ++presses_[code].uncertain;
            return true;
        });
        // A seat's press still waiting on a taken keyboard, overtaken by this keyboard's own
        // press and release straight to the desktop: the letter was up again when it came.
        if (kernel_.isGrabbed(node)) return;
        for (const auto& [waiting, letter] : unreadPresses_)
            if (waiting != node && letter == code) ++presses_[code].uncertain;
    }

    void repeatRandom() {
        if (keyboards_.empty()) return;
        auto node = pickKeyboard();
        auto& keyboard = keyboards_[node];
        if (keyboard.held.empty()) return;
        auto code = keyboard.held[std::size_t(roll(int(keyboard.held.size())))];
        kernel_.key(node, code, 2);
        steps_.push_back("repeat " + std::to_string(code) + " on " + node);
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
        // Until the loop runs, a press of those letters elsewhere may meet them still held.
        unreadGoneReleases_.insert(unreadGoneReleases_.end(), releases.begin(), releases.end());
        releases.clear();
    }

    void dropRandom() {
        if (keyboards_.empty()) return;
        auto node = pickKeyboard();
        loseUnread(node);
        keyboards_[node].dropped = true;
        kernel_.dropEvents(node);
        steps_.push_back("events dropped on " + node);
    }

    void unplugRandom() {
        if (keyboards_.empty()) return;
        auto node = pickKeyboard();
        loseUnread(node);
        // Its keys come up when the loop hears it went.
        for (auto code : keyboards_[node].held) {
            if (!isLetter(code)) continue;
            unreadGoneReleases_.push_back(code);
            pressesElsewhereMayTypeAgain(node, code);
        }
        kernel_.unplug(node);
        keyboards_.erase(node);
        steps_.push_back("unplug " + node);
    }

    int seatCount(std::uint16_t code) const {
        int count = 0;
        for (const auto& [node, keyboard] : keyboards_)
            count += int(std::count(keyboard.held.begin(), keyboard.held.end(), code));
        return count;
    }

    bool releaseUnreadElsewhere(const std::string& here, std::uint16_t code) const {
        if (std::count(unreadGoneReleases_.begin(), unreadGoneReleases_.end(), code) > 0) return true;
        // A keyboard's own release waits too when the keyboard reaches the desktop directly and
        // the release goes through the virtual keyboard, where its press went.
        for (const auto& [node, keyboard] : keyboards_)
            if ((node != here || !kernel_.isGrabbed(here)) && std::count(keyboard.unreadReleases.begin(), keyboard.unreadReleases.end(), code) > 0)
                return true;
        return false;
    }

    // A key stays let go once every keyboard has let go of it.
    void forgetStale() {
        std::erase_if(stale_, [&](std::uint16_t code) { return seatCount(code) == 0; });
    }

    std::mt19937 random_;
    VirtualMainLoop loop_;
    SimulatedInputKernel kernel_{loop_};
    std::unique_ptr<EvdevInput> input_ =
        std::make_unique<EvdevInput>(kernel_, loop_, EvdevInput::Options{.watchdogThread = false});
    PassingClient client_;
    platform::SimulatedModifierLockService locks_;
    platform::SimulatedWorkspace workspace_;
    platform::CapturingUnifiedLog engineLog_;
    platform::SimulatedProcessEnvironment environment_;
    platform::VirtualClock sinkClock_;
    orvane::RemapDebugLogSink sink_{environment_, sinkClock_};
    orvane::RemapEngineConfiguration configuration_;
    std::unique_ptr<orvane::RemapEngine> engine_;
    std::unique_ptr<EventTap> tap_;
    std::map<std::string, Keyboard> keyboards_;
    std::map<std::uint16_t, Count> presses_;
    // Letters pressed since the loop last ran, each counted as a seat's press.
    std::vector<std::pair<std::string, std::uint16_t>> unreadPresses_;
    // Letters pressed since the loop last ran while another keyboard held them.
    std::vector<std::pair<std::string, std::uint16_t>> unreadHeldElsewhere_;
    // Letters held by keyboards unplugged since the loop last ran, or whose release was lost.
    std::vector<std::uint16_t> unreadGoneReleases_;
    int nextNode_ = 0;
    int stalled_ = 0;
    std::vector<std::string> steps_;
    std::string mismatch_;
    // Keys held when the watchdog let go of the virtual keyboard, until the seat lets go of them.
    std::set<std::uint16_t> stale_;
};

}  // namespace

TEST(HostInputProperties, NoKeyStuckLostOrTypedTwice) {
    // ORVANE_PROPERTY_STREAMS=first:count searches further than CI does.
    std::uint32_t first = 1, count = kStreams;
    if (const char* range = std::getenv("ORVANE_PROPERTY_STREAMS")) std::sscanf(range, "%u:%u", &first, &count);
    for (std::uint32_t seed = first; seed < first + count; ++seed) {
        Stream stream(seed, seed % 4 == 0);
        stream.run();
        auto verdict = stream.verdict();
        ASSERT_TRUE(verdict.empty()) << "seed " << seed << ":\n" << verdict;
    }
}
