// Speed of the engine's key event road: the tap callback with its processors, including
// posting into the simulator's queue, over a long, realistic mixed stream.
//
//   OrvaneEngineBench                      Google Benchmark: ns/event and allocs/event
//   OrvaneEngineBench --callgrind [N]      N replays (default 20) for counting instructions:
//                                          see bench/README.md

#include "AllocationCounter.h"
#include "EngineStream.h"

#include <benchmark/benchmark.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ORVANE_CALLGRIND_ZERO() CALLGRIND_ZERO_STATS
#define ORVANE_CALLGRIND_DUMP() CALLGRIND_DUMP_STATS_AT("engine stream")
#else
#define ORVANE_CALLGRIND_ZERO()
#define ORVANE_CALLGRIND_DUMP()
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using orvane::bench::EngineRig;
using orvane::bench::EngineStream;


const EngineStream& stream() { return orvane::bench::standardEngineStream(); }

void runStream(benchmark::State& state, bool excludedApplication) {
    EngineRig rig(excludedApplication);
    const auto& keys = stream();
    rig.replay(keys);  // warm up: every buffer reaches its steady size
    auto allocationsBefore = orvane::bench::allocationCount();
    for (auto _ : state) rig.replay(keys);
    auto allocations = orvane::bench::allocationCount() - allocationsBefore;
    double events = double(keys.keyEvents) * double(state.iterations());
    state.counters["events"] = double(keys.keyEvents);
    // Google Benchmark's rates are per second of the thread's CPU time, not of wall time.
    state.counters["cpu-ns/event"] = benchmark::Counter(events, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs/event"] = double(allocations) / events;
    state.counters["posted/event"] = double(rig.session().postedCount()) / (events + double(keys.keyEvents));
}

void EngineStreamAllApplications(benchmark::State& state) { runStream(state, false); }
void EngineStreamWithAnExcludedApplication(benchmark::State& state) { runStream(state, true); }

BENCHMARK(EngineStreamAllApplications)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineStreamWithAnExcludedApplication)->Unit(benchmark::kMillisecond);

// A small fixed run for `valgrind --tool=callgrind`: the statistics are zeroed after a warm-up
// replay and dumped after the measured ones.
int runForCallgrind(int replays) {
    EngineRig rig;
    const auto& keys = stream();
    rig.replay(keys);
    ORVANE_CALLGRIND_ZERO();
    for (int i = 0; i < replays; ++i) rig.replay(keys);
    ORVANE_CALLGRIND_DUMP();
    std::printf("key events: %zu\n", keys.keyEvents * std::size_t(replays));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--callgrind") == 0) return runForCallgrind(argc >= 3 ? std::atoi(argv[2]) : 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
