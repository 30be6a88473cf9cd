// Decoding time per byte of outside files, from 1 KB to 4 MB. A reader whose time per byte
// grows with the size (a linear search per key makes wide objects quadratic) shows here as a
// rising ns/byte.

#include "Orvane/Configuration/Profile.h"
#include "Orvane/Configuration/RemapConfiguration.h"
#include "Platform/Json.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// `{"k0":0,"k1":1,...}` of about `bytes` bytes: one object, as wide as the size allows.
std::string wideObject(std::size_t bytes) {
    std::string text = "{";
    for (std::size_t i = 0; text.size() < bytes; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}";
}

// A bare configuration padded with keys the reader ignores, about `bytes` bytes: the shape of
// the hostile profile that once took minutes to import.
std::string widenedProfile(std::size_t bytes) {
    auto text = *orvane::RemapConfiguration::defaultConfiguration().jsonText();
    text.pop_back();  // }
    for (std::size_t i = 0; text.size() < bytes - 16; ++i)
        text += ",\"pad" + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}";
}

void perByte(benchmark::State& state, std::size_t bytes) {
    state.counters["time/byte"] =
        benchmark::Counter(double(bytes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
}

void JsonWideObject(benchmark::State& state) {
    auto text = wideObject(std::size_t(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(platform::json::parse(text));
    perByte(state, text.size());
}

void ProfileWideConfiguration(benchmark::State& state) {
    auto text = widenedProfile(std::size_t(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(orvane::OrvaneProfileDocument::decodeConfiguration(text));
    perByte(state, text.size());
}

}  // namespace

BENCHMARK(JsonWideObject)->RangeMultiplier(4)->Range(1 << 10, 4 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(ProfileWideConfiguration)
    ->RangeMultiplier(4)
    ->Range(1 << 10, orvane::OrvaneProfileDocument::kMaxBytes)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
