// Encoding and decoding speed of the PPM block coder for the three parameter
// sets of the containers, on the 1.5 MiB mixed text/binary block and on the
// other fixture inputs. Bytes per second count the uncompressed bytes.

#include "crypto/ppm/Ppm.h"
#include "crypto/ppm/tests/PpmFixtures.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using dorvane::ppmtest::Bytes;

// One parameter set. Name only labels the benchmarks; Order and MemoryMb go unchanged to
// PpmEncodeBlock.
struct Method {
    const char* Name;
    int Order;
    int MemoryMb;
};
constexpr Method Methods[] = {{"m6_o2_10MB", 2, 10}, {"m3_o5_25MB", 5, 25}, {"m4_o13_100MB", 13, 100}};

// These names are handed to FixtureInput. A benchmark name keeps only what follows the first '/'
// or ':', so "gen:mix1536k.bin" is reported as "mix1536k.bin".
const char* const Inputs[] = {"gen:mix1536k.bin", "inputs/text64k.txt", "gen:same1m.bin", "gen:rand300k.bin",
                              "gen:vtext2m.txt"};

// Encodes once into a buffer sized at the input plus a twentieth plus 50 bytes, then shrinks it to
// the count PpmEncodeBlock returns. For the 1,572,864-byte mixed block, the buffer starts at
// 1,572,864 + 78,643 + 50 = 1,651,557 bytes.
Bytes EncodeOnce(const Bytes& input, const Method& m, dorvane::TPpmModel& model)
{
    Bytes out(input.size() + input.size() / 20 + 50);
    out.resize(dorvane::PpmEncodeBlock(input.data(), input.size(), out.data(), out.size(), m.Order, m.MemoryMb, model));
    return out;
}

// One model and one output buffer serve every iteration, so the timed loop holds no allocation.
// Only the last iteration's count is checked and turned into the ratio.
void BM_Encode(benchmark::State& state, const Method m, const std::string input)
{
    const Bytes& data = dorvane::ppmtest::FixtureInput(input);
    dorvane::TPpmModel model;
    Bytes out(data.size() + data.size() / 20 + 50);
    std::size_t written = 0;
    for (auto _ : state) {
        written = dorvane::PpmEncodeBlock(data.data(), data.size(), out.data(), out.size(), m.Order, m.MemoryMb, model);
        benchmark::DoNotOptimize(written);
    }
    if (written == 0)
        state.SkipWithError("encoding failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
    // The ratio is compressed size over input size, so below 1 means the block shrank.
    state.counters["ratio"] = static_cast<double>(written) / static_cast<double>(data.size());
}

// The stream is encoded once, before timing, with the same model object that then decodes it. Only
// the last decode's length and bytes are compared with the input.
void BM_Decode(benchmark::State& state, const Method m, const std::string input)
{
    const Bytes& data = dorvane::ppmtest::FixtureInput(input);
    dorvane::TPpmModel model;
    const Bytes stream = EncodeOnce(data, m, model);
    Bytes out(data.size());
    std::size_t produced = 0;
    for (auto _ : state) {
        produced = dorvane::PpmDecodeBlock(stream.data(), stream.size(), out.data(), out.size(), model);
        benchmark::DoNotOptimize(produced);
    }
    if (produced != data.size() || out != data)
        state.SkipWithError("decoding failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

// A fresh model per block, as a caller without a kept model would pay it.
void BM_EncodeFreshModel(benchmark::State& state, const Method m)
{
    const Bytes& data = dorvane::ppmtest::FixtureInput("gen:mix1536k.bin");
    Bytes out(data.size() + data.size() / 20 + 50);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            dorvane::PpmEncodeBlock(data.data(), data.size(), out.data(), out.size(), m.Order, m.MemoryMb));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

// All 24 golden cases one after another (the figure to hold against the
// reference coder's time for the same cases).
void BM_FixtureCorpus(benchmark::State& state, const bool decode)
{
    // Input points at the buffer FixtureInput returns, so that buffer must stay in place for the
    // whole run. Stream is the golden encoded file read from disk.
    struct Case {
        const Bytes* Input;
        Bytes Stream;
        int Order, MemoryMb;
    };
    std::vector<Case> cases;
    std::int64_t total = 0;
    for (const auto& c : dorvane::ppmtest::ReadManifest()) {
        const Bytes& input = dorvane::ppmtest::FixtureInput(c.Input);
        cases.push_back(
            {&input, dorvane::ppmtest::ReadFile(dorvane::ppmtest::FixturePath(c.Stream)), c.Order, c.MemoryMb});
        total += static_cast<std::int64_t>(input.size());
    }
    dorvane::TPpmModel model;
    // One 4,194,304-byte buffer serves every case in both directions, so each golden input and
    // stream must fit in it.
    Bytes out(4 << 20);
    for (auto _ : state) {
        for (const Case& c : cases) {
            const std::size_t n =
                decode ? dorvane::PpmDecodeBlock(c.Stream.data(), c.Stream.size(), out.data(), out.size(), model)
                       : dorvane::PpmEncodeBlock(c.Input->data(), c.Input->size(), out.data(), out.size(), c.Order,
                                                 c.MemoryMb, model);
            // An encode is checked only by its length against the golden stream, and a decode only
            // by its length against the input.
            if (n != (decode ? c.Input->size() : c.Stream.size()))
                state.SkipWithError("a golden case failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * total);
}
BENCHMARK_CAPTURE(BM_FixtureCorpus, encode, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FixtureCorpus, decode, true)->Unit(benchmark::kMillisecond);

// The lambda runs during static initialization, before BENCHMARK_MAIN's main. It registers two
// benchmarks per set and input plus one fresh-model benchmark per set: 3 × 5 × 2 + 3 = 33.
const bool Registered = [] {
    for (const Method& m : Methods) {
        for (const char* input : Inputs) {
            const std::string name =
                std::string(m.Name) + "/" + std::string(input).substr(std::string(input).find_first_of("/:") + 1);
            benchmark::RegisterBenchmark(("PpmEncode/" + name).c_str(), BM_Encode, m, std::string(input))
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("PpmDecode/" + name).c_str(), BM_Decode, m, std::string(input))
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark((std::string("PpmEncodeFreshModel/") + m.Name + "/mix1536k.bin").c_str(),
                                     BM_EncodeFreshModel, m)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace

BENCHMARK_MAIN();
