// The Linux input backend's road for one physical key event: the device read, the HID value,
// the tap with the whole engine, and the write to the virtual keyboard, over the simulated
// kernel, replaying the engine benchmark's stream.

#include "AllocationCounter.h"
#include "EngineStream.h"

#include "Orvane/Configuration/RemapConfiguration.h"
#include "Platform/EvdevInput.h"
#include "Platform/LinuxKeyTable.h"
#include "Platform/SimulatedInputKernel.h"

#include <benchmark/benchmark.h>

#include <linux/input-event-codes.h>

namespace {

using namespace orvane;
using orvane::bench::EngineStream;
using orvane::bench::StreamStep;

constexpr std::uint32_t kSeed = 20260314;
constexpr std::size_t kSegments = 400;
constexpr const char* kKeyboard = "event3";

const EngineStream& stream() {
    static const EngineStream stream = orvane::bench::makeEngineStream(kSeed, kSegments);
    return stream;
}

// The engine as the engine benchmark sets it up, on the backend over the simulated kernel.
class HostRig {
public:
    HostRig() {
        kernel_.plug(kKeyboard);
        kernel_.recordDesktop = false;
        auto stored = RemapConfiguration::defaultConfiguration().normalized();
        for (auto& behavior : stored.behaviors) behavior.setEnabled(true);
        workspace_.frontmost = "org.gnome.TextEditor";
        engine_ = std::make_unique<RemapEngine>(
            RemapEngineServices{loop_, input_, input_, locks_, workspace_, log_, sink_});
        engine_->update(RemapEngineConfiguration::from(stored));
        engine_->start();
        loop_.runUntilIdle();
    }
    ~HostRig() { engine_.reset(); }

    // Each key event of the stream (the Caps Lock trigger's included) becomes the keyboard's
    // own event, read when the loop runs; the backend makes both its HID value and tap event.
    void replay(const EngineStream& keys) {
        for (const auto& step : keys.steps) {
            switch (step.kind) {
                case StreamStep::Kind::keyEvent: {
                    auto code = platform::linuxinput::linuxKeyForVirtual(step.event.keyCode).value_or(KEY_RESERVED);
                    kernel_.key(kKeyboard, code, !step.pressed ? 0 : step.event.autorepeat ? 2 : 1);
                    break;
                }
                case StreamStep::Kind::wait: loop_.advanceBy(std::chrono::milliseconds(step.milliseconds)); break;
            }
            loop_.runUntilIdle();
        }
    }

    platform::SimulatedInputKernel& kernel() { return kernel_; }

private:
    platform::VirtualMainLoop loop_;
    platform::SimulatedInputKernel kernel_{loop_};
    platform::EvdevInput input_{kernel_, loop_, platform::EvdevInput::Options{.watchdogThread = false}};
    platform::SimulatedModifierLockService locks_;
    platform::SimulatedWorkspace workspace_;
    platform::CapturingUnifiedLog log_;
    platform::SimulatedProcessEnvironment environment_;
    platform::VirtualClock sinkClock_;
    RemapDebugLogSink sink_{environment_, sinkClock_};
    std::unique_ptr<RemapEngine> engine_;
};

void HostInputStream(benchmark::State& state) {
    HostRig rig;
    const auto& keys = stream();
    std::size_t physical = keys.keyEvents;
    rig.replay(keys);  // warm up: every buffer reaches its steady size
    auto allocationsBefore = orvane::bench::allocationCount();
    auto callsBefore = rig.kernel().systemCalls();
    auto writesBefore = rig.kernel().virtualWrites();
    for (auto _ : state) rig.replay(keys);
    auto allocations = orvane::bench::allocationCount() - allocationsBefore;
    auto calls = rig.kernel().systemCalls() - callsBefore;
    auto writes = rig.kernel().virtualWrites() - writesBefore;
    double events = double(physical) * double(state.iterations());
    state.counters["events"] = double(physical);
    state.counters["ns/event"] = benchmark::Counter(events, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs/event"] = double(allocations) / events;
    state.counters["syscalls/event"] = double(calls) / events;
    state.counters["writes/event"] = double(writes) / events;
}

BENCHMARK(HostInputStream)->Unit(benchmark::kMillisecond);

}  // namespace
