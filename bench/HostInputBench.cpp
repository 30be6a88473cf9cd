// The Linux input backend's road for physical key events: the device read, the HID value, the
// tap with the whole engine, and the write to the virtual keyboard. The machine's input kernel
// (LinuxInputKernel) runs its own code over emulated evdev nodes and uinput, so every system
// call it makes is counted where it is made: each read, write and ioctl, and each wake of the
// loop's wait for a readable descriptor.

#include "AllocationCounter.h"
#include "EngineStream.h"

#include "Orvane/Configuration/RemapConfiguration.h"
#include "Platform/EvdevInput.h"
#include "Platform/EvdevModifierLockService.h"
#include "Platform/LinuxInputKernel.h"
#include "Platform/LinuxKeyTable.h"
#include "Platform/SimulatedInputKernel.h"
#include "Platform/Testing/EmulatedInputSystemCalls.h"
#include "Platform/Testing/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <linux/input-event-codes.h>

#include <algorithm>
#include <fstream>

namespace {

using namespace orvane;
using namespace std::chrono_literals;
using orvane::bench::EngineStream;
using orvane::bench::StreamStep;


const EngineStream& stream() { return orvane::bench::standardEngineStream(); }

platform::LinuxInputKernel::Options kernelOptions(const testkit::TemporaryFolder& folder,
                                                  const platform::EmulatedInputSystemCalls& calls) {
    platform::LinuxInputKernel::Options options;
    options.inputDirectory = folder.path();
    options.sysfsDirectory = folder.file("sys");
    options.uinputPath = calls.uinputPath;
    return options;
}

// The engine as the engine benchmark sets it up (every behaviour on), with the Caps Lock
// service of the virtual keyboard, on the backend over `Kernel`: the machine's kernel code over
// emulated devices (measured), or the simulated kernel the tests teach what the real one does
// (the reference for what the road should type).
template <typename Keyboard>
class Rig {
public:
    template <typename... KernelArguments>
    explicit Rig(KernelArguments&&... arguments) : keyboard_(loop_, std::forward<KernelArguments>(arguments)...) {
        auto stored = RemapConfiguration::defaultConfiguration().normalized();
        for (auto& behavior : stored.behaviors) behavior.setEnabled(true);
        workspace_.frontmost = "org.gnome.TextEditor";
        engine_ = std::make_unique<RemapEngine>(
            RemapEngineServices{loop_, input_, input_, capsLock_, workspace_, log_, sink_});
        engine_->update(RemapEngineConfiguration::from(stored));
        engine_->start();
        // Keyboards are taken once the desktop may have opened the virtual keyboard.
        loop_.advanceBy(platform::EvdevInput::kVirtualKeyboardSettle);
        loop_.runUntilIdle();
    }
    ~Rig() { engine_.reset(); }

    void key(std::uint16_t code, int value) {
        keyboard_.key(code, value);
        loop_.runUntilIdle();
    }
    void wait(std::chrono::milliseconds time) { loop_.advanceBy(time); }

    // Each key event of the stream (the Caps Lock trigger's included) becomes the keyboard's
    // own event, read when the loop runs; the backend makes both its HID value and tap event.
    void replay(const EngineStream& keys) {
        for (const auto& step : keys.steps) {
            switch (step.kind) {
                case StreamStep::Kind::keyEvent: {
                    auto code = platform::linuxinput::linuxKeyForVirtual(step.event.keyCode).value_or(KEY_RESERVED);
                    key(code, !step.pressed ? 0 : step.event.autorepeat ? 2 : 1);
                    break;
                }
                case StreamStep::Kind::wait: wait(std::chrono::milliseconds(step.milliseconds)); break;
            }
        }
    }

    Keyboard& keyboard() { return keyboard_; }

private:
    // Not at time zero, which only a keyboard with a broken clock stamps.
    struct StartedClock {
        explicit StartedClock(platform::VirtualMainLoop& loop) { loop.advanceBy(1s); }
    };
    platform::VirtualMainLoop loop_;
    StartedClock started_{loop_};
    Keyboard keyboard_;
    platform::EvdevInput input_{keyboard_.kernel(), loop_, platform::EvdevInput::Options{.watchdogThread = false}};
    platform::EvdevModifierLockService capsLock_{input_};
    platform::SimulatedWorkspace workspace_;
    platform::CapturingUnifiedLog log_;
    platform::SimulatedProcessEnvironment environment_;
    platform::VirtualClock sinkClock_;
    RemapDebugLogSink sink_{environment_, sinkClock_};
    std::unique_ptr<RemapEngine> engine_;
};

// One keyboard over the machine's kernel code and emulated devices; every call counted.
class EmulatedKeyboard {
public:
    explicit EmulatedKeyboard(platform::VirtualMainLoop& loop) : calls_(loop) {
        std::ofstream(folder_.file("event3")) << "";
        calls_.recordTrace = false;
        calls_.addDevice(path_, platform::DeviceProperties::keyboard());
    }
    platform::InputKernel& kernel() { return kernel_; }
    void key(std::uint16_t code, int value) { calls_.key(path_, code, value); }
    platform::EmulatedInputSystemCalls& calls() { return calls_; }
    bool grabbed() const { return calls_.isGrabbed(path_); }
    // What it typed, while `record` is on.
    void record(bool on) {
        calls_.clearVirtualTrace();
        calls_.recordTrace = on;
    }
    std::string typed() const { return calls_.virtualTrace(); }

private:
    testkit::TemporaryFolder folder_;
    std::string path_ = folder_.file("event3");
    platform::EmulatedInputSystemCalls calls_;
    platform::LinuxInputKernel kernel_{kernelOptions(folder_, calls_), &calls_};
};

// One keyboard on the simulated kernel.
class SimulatedKeyboard {
public:
    explicit SimulatedKeyboard(platform::VirtualMainLoop& loop) : kernel_(loop) { kernel_.plug("event3"); }
    platform::InputKernel& kernel() { return kernel_; }
    void key(std::uint16_t code, int value) { kernel_.key("event3", code, value); }
    std::string typed() const { return kernel_.desktopTrace(); }

private:
    platform::SimulatedInputKernel kernel_;
};

using HostRig = Rig<EmulatedKeyboard>;
using ReferenceRig = Rig<SimulatedKeyboard>;

// What `typing` types on the measured road, or why it is not what the simulated kernel's road
// types: figures of a road that types wrongly measure nothing.
template <typename Typing>
std::string typesWrongly(HostRig& rig, Typing typing) {
    ReferenceRig reference;
    typing(reference);
    rig.keyboard().record(true);
    typing(rig);
    auto typed = rig.keyboard().typed();
    rig.keyboard().record(false);
    auto expected = reference.keyboard().typed();
    if (typed == expected) return {};
    auto at = std::mismatch(typed.begin(), typed.end(), expected.begin(), expected.end()).first - typed.begin();
    auto from = std::size_t(std::max<std::ptrdiff_t>(0, at - 40));
    return "the road types \"" + typed.substr(from, 80) + "\" where it should type \"" + expected.substr(from, 80) + "\"";
}

void report(benchmark::State& state, const platform::EmulatedInputSystemCalls::Counts& before,
            const platform::EmulatedInputSystemCalls::Counts& after, double transitions) {
    // Calls into the kernel code's seam, and one for each wait of the loop: not what strace
    // counts on the real road (see bench/README.md).
    state.counters["seam-calls/transition"] = double(after.all() - before.all()) / transitions;
    state.counters["reads/transition"] = double(after.reads - before.reads) / transitions;
    state.counters["writes/transition"] = double(after.writes - before.writes) / transitions;
    state.counters["ioctls/transition"] = double(after.ioctls - before.ioctls) / transitions;
    state.counters["wakes/transition"] = double(after.wakes - before.wakes) / transitions;
    state.counters["other/transition"] =
        double(after.opens + after.closes + after.polls - before.opens - before.closes - before.polls) / transitions;
}

void HostInputStream(benchmark::State& state) {
    HostRig rig;
    const auto& keys = stream();
    std::size_t physical = keys.keyEvents;
    // Warm up, every buffer reaching its steady size, and check what the road types.
    if (auto wrong = typesWrongly(rig, [&](auto& road) { road.replay(keys); }); !wrong.empty()) {
        state.SkipWithError(wrong.c_str());
        return;
    }
    auto allocationsBefore = orvane::bench::allocationCount();
    auto before = rig.keyboard().calls().counts;
    for (auto _ : state) rig.replay(keys);
    auto allocations = orvane::bench::allocationCount() - allocationsBefore;
    double events = double(physical) * double(state.iterations());
    state.counters["events"] = double(physical);
    // Google Benchmark's rates are per second of the thread's CPU time, not of wall time.
    state.counters["cpu-ns/event"] = benchmark::Counter(events, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs/event"] = double(allocations) / events;
    report(state, before, rig.keyboard().calls().counts, events);
    if (!rig.keyboard().grabbed()) state.SkipWithError("the keyboard was not grabbed");
}

BENCHMARK(HostInputStream)->Unit(benchmark::kMillisecond);

// System calls per physical key transition for three ways of typing. Each must stay at or
// below keyd's count for the same (about 7 for a typed key, 9 for a Caps Lock tap).
enum Typing { plainTyping, capsTaps, capsHolds };

void HostInputSystemCalls(benchmark::State& state) {
    HostRig rig;
    auto typing = Typing(state.range(0));
    constexpr std::uint16_t letters[] = {KEY_T, KEY_Y, KEY_P, KEY_I, KEY_N, KEY_G};
    constexpr std::uint16_t arrows[] = {KEY_H, KEY_J, KEY_K, KEY_L};
    auto once = [&](auto& rig) -> int {
        switch (typing) {
            case plainTyping:
                for (auto letter : letters) {
                    rig.key(letter, 1);
                    rig.wait(30ms);
                    rig.key(letter, 0);
                    rig.wait(60ms);
                }
                return 2 * int(std::size(letters));
            case capsTaps:
                rig.key(KEY_CAPSLOCK, 1);
                rig.wait(60ms);
                rig.key(KEY_CAPSLOCK, 0);
                rig.wait(200ms);
                return 2;
            case capsHolds:
                rig.key(KEY_CAPSLOCK, 1);
                rig.wait(300ms);
                for (auto arrow : arrows) {
                    rig.key(arrow, 1);
                    rig.wait(40ms);
                    rig.key(arrow, 0);
                    rig.wait(40ms);
                }
                rig.key(KEY_CAPSLOCK, 0);
                rig.wait(200ms);
                return 2 + 2 * int(std::size(arrows));
        }
        return 0;
    };
    // Warm up, and check what the road types.
    if (auto wrong = typesWrongly(rig, [&](auto& road) { once(road); }); !wrong.empty()) {
        state.SkipWithError(wrong.c_str());
        return;
    }
    auto before = rig.keyboard().calls().counts;
    double transitions = 0;
    for (auto _ : state) transitions += once(rig);
    report(state, before, rig.keyboard().calls().counts, transitions);
    if (!rig.keyboard().grabbed()) state.SkipWithError("the keyboard was not grabbed");
}

BENCHMARK(HostInputSystemCalls)->ArgName("typing")->Arg(plainTyping)->Arg(capsTaps)->Arg(capsHolds)->Iterations(2000);

}  // namespace
