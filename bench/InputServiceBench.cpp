// The input service's cost per physical key transition: the device read, the service's watch of
// hot keys and modifiers, the engine's tap and the virtual keyboard's write, with the active
// user's app connected over a socket pair (its configuration pushed, the engine asked to run and
// a toggle shortcut watched), over the simulated kernel, replaying the engine benchmark's stream.
// Next to it, the same stream with the service stopped: the keyboards are read for the hot-key
// watch only and go to the desktop untouched.

#include "AllocationCounter.h"
#include "EngineStream.h"

#include "Orvane/Configuration/RemapConfiguration.h"
#include "Orvane/InputService/InputService.h"
#include "Platform/EvdevInput.h"
#include "Platform/HotkeyBinder.h"
#include "Platform/LinuxKeyTable.h"
#include "Platform/PollMainLoop.h"
#include "Platform/SeatSessions.h"
#include "Platform/SimulatedInputKernel.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace orvane;
using namespace orvane::inputservice;
using orvane::bench::EngineStream;
using orvane::bench::StreamStep;

constexpr const char* kKeyboard = "event3";
constexpr uid_t kUser = 1000;

const EngineStream& stream() { return orvane::bench::standardEngineStream(); }

class ServiceRig {
public:
    explicit ServiceRig(bool run) {
        kernel_.plug(kKeyboard);
        kernel_.recordDesktop = false;
        int pair[2];
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
        app_ = pair[1];
        serviceEnd_ = pair[0];
        ::fcntl(app_, F_SETFL, O_NONBLOCK);
        service_.addConnection(serviceEnd_, PeerCredentials{kUser, 1});
        send(ControlMessage{});
        auto stored = RemapConfiguration::defaultConfiguration().normalized();
        for (auto& behavior : stored.behaviors) behavior.setEnabled(true);
        send(ConfigurationMessage{RemapEngineConfiguration::from(stored)});
        send(FrontmostMessage{"org.gnome.TextEditor"});
        send(HotkeysMessage{{WatchedHotkey{1, 31, platform::hotkeymods::control | platform::hotkeymods::option |
                                                    platform::hotkeymods::command}}});
        send(RunMessage{run});
        drainApp();
    }
    ~ServiceRig() { ::close(app_); }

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
    // Bytes the app was sent since the last call.
    std::size_t drainApp() {
        std::size_t total = 0;
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(app_, buffer, sizeof buffer)) > 0) total += std::size_t(got);
        return total;
    }
    bool running() const { return service_.engineRunning(); }
    platform::SimulatedInputKernel& kernel() { return kernel_; }

private:
    void send(const Message& message) {
        auto frame = encode(message);
        if (::write(app_, frame.data(), frame.size()) != ssize_t(frame.size())) return;
        loop_.signalReadable(serviceEnd_);
        loop_.runUntilIdle();
    }

    platform::VirtualMainLoop loop_;
    platform::SimulatedInputKernel kernel_{loop_};
    platform::EvdevInput input_{kernel_, loop_, platform::EvdevInput::Options{.watchdogThread = false}};
    platform::SimulatedSeatSessions seats_{loop_, kUser};
    platform::CapturingUnifiedLog log_;
    platform::OwnProcessConsent consent_{loop_};
    InputService service_{InputServiceHosts{loop_, input_, seats_, log_, consent_}};
    int app_ = -1;
    int serviceEnd_ = -1;
};

void measure(benchmark::State& state, bool run) {
    ServiceRig rig(run);
    if (rig.running() != run) {
        state.SkipWithError("the engine is not in the state asked for");
        return;
    }
    const auto& keys = stream();
    double physical = double(keys.keyEvents);
    rig.replay(keys);  // warm up: every buffer reaches its steady size
    rig.drainApp();
    auto allocationsBefore = orvane::bench::allocationCount();
    auto callsBefore = rig.kernel().systemCalls();
    auto writesBefore = rig.kernel().virtualWrites();
    std::size_t sentToApp = 0;
    for (auto _ : state) {
        rig.replay(keys);
        state.PauseTiming();
        sentToApp += rig.drainApp();
        state.ResumeTiming();
    }
    auto allocations = orvane::bench::allocationCount() - allocationsBefore;
    auto calls = rig.kernel().systemCalls() - callsBefore;
    auto writes = rig.kernel().virtualWrites() - writesBefore;
    double events = physical * double(state.iterations());
    state.counters["events"] = physical;
    // Google Benchmark's rates are per second of the thread's CPU time, not of wall time.
    state.counters["cpu-ns/event"] = benchmark::Counter(events, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs/event"] = double(allocations) / events;
    // Calls into the simulated kernel's interface (device reads, grabs, key-state reads, virtual
    // keyboard writes): seam calls, not system calls.
    state.counters["seam-calls/event"] = double(calls) / events;
    state.counters["virtual-writes/event"] = double(writes) / events;
    // Nothing goes to the app on the steady path: no shortcut is pressed, debug logging is off.
    state.counters["appBytes/event"] = double(sentToApp) / events;
}

void InputServiceStream(benchmark::State& state) { measure(state, true); }
void InputServiceStreamStopped(benchmark::State& state) { measure(state, false); }

BENCHMARK(InputServiceStream)->Unit(benchmark::kMillisecond);
BENCHMARK(InputServiceStreamStopped)->Unit(benchmark::kMillisecond);

// One turn of the service's real loop as a key makes it: a device descriptor becomes readable,
// its watch reads it and posts a flush for later in the turn, as the backend does.
void PollMainLoopTurn(benchmark::State& state) {
    platform::PollMainLoop loop(platform::SystemClock::shared());
    int pipe[2];
    if (::pipe2(pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    std::uint64_t flushes = 0;
    auto watch = loop.watchReadable(pipe[0], [&] {
        char byte;
        while (::read(pipe[0], &byte, 1) == 1) {}
        loop.postAfter(std::chrono::nanoseconds(0), [&flushes] { ++flushes; });
    });
    auto turn = [&] {
        char byte = 1;
        if (::write(pipe[1], &byte, 1) != 1) return;
        loop.runOnce(std::chrono::nanoseconds(0));
        loop.runOnce(std::chrono::nanoseconds(0));
    };
    for (int i = 0; i < 1000; ++i) turn();  // tables reach their size
    auto allocationsBefore = orvane::bench::allocationCount();
    for (auto _ : state) turn();
    auto allocations = orvane::bench::allocationCount() - allocationsBefore;
    state.counters["allocs/turn"] = double(allocations) / double(state.iterations());
    benchmark::DoNotOptimize(flushes);
    loop.cancel(watch);
    ::close(pipe[0]);
    ::close(pipe[1]);
}

BENCHMARK(PollMainLoopTurn);

}  // namespace

BENCHMARK_MAIN();
