// Throughput of the random pass's data generation, the one part of a pass
// that is not waiting for the device.

#include "shredder/engine/ShredderRandom.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_RandomFill(benchmark::State& state)
{
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        dorvane::FillShredderRandomWords(buffer.data(), buffer.size() / 4, [] { return false; });
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RandomFill)->Arg(4096)->Arg(4 << 20);

} // namespace
