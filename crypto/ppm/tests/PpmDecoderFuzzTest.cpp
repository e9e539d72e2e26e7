// A short, deterministic run of the fuzzing step: a few thousand damaged
// variants of real streams (flipped bits, overwritten and inserted bytes,
// cut ends, changed header fields) go through the decoder, and each variant's
// bytes round-trip through the encoder. A sanitizer build turns any stray
// access into a failure.

#include "PpmFixtures.h"

#include "crypto/ppm/Ppm.h"
#include "crypto/ppm/fuzz/PpmFuzzOne.h"

#include <gtest/gtest.h>

namespace dorvane {
namespace {

using ppmtest::Bytes;

class Mutator {
public:
    explicit Mutator(std::uint32_t seed) : m_state(seed) {}
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>((Next() * std::uint64_t{n}) >> 32); }

    Bytes Mutate(Bytes s)
    {
        const int edits = 1 + static_cast<int>(Below(4));
        for (int e = 0; e < edits && !s.empty(); ++e) {
            const std::size_t at = Below(static_cast<std::uint32_t>(s.size()));
            switch (Below(6)) {
            case 0:
                s[at] ^= static_cast<std::uint8_t>(1u << Below(8));
                break;
            case 1:
                s[at] = static_cast<std::uint8_t>(Next());
                break;
            case 2:
                s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(Next()));
                break;
            case 3:
                s.resize(at);
                break;
            case 4: // order and memory fields of the header word
                if (s.size() >= 2)
                    s[Below(2)] = static_cast<std::uint8_t>(Next());
                break;
            default:
                s.erase(s.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            }
        }
        return s;
    }

private:
    std::uint32_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    std::uint32_t m_state;
};

TEST(PpmDecoderFuzz, DamagedStreamsStayInsideTheirBuffers)
{
    std::vector<Bytes> seeds;
    for (const char* name : {"abc.o13_m100.ppmd", "text1k.o2_m10.ppmd", "text1k.o5_m25.ppmd", "text1k.o13_m100.ppmd"})
        seeds.push_back(ppmtest::ReadFile(ppmtest::FixturePath(name)));
    const Bytes text = ppmtest::GeneratedMix(17, 6000);
    for (int order : {1, 3, 16}) {
        Bytes stream(text.size() * 2);
        stream.resize(PpmEncodeBlock(text.data(), text.size(), stream.data(), stream.size(), order, 1));
        seeds.push_back(stream);
    }
    for (const Bytes& seed : seeds)
        ASSERT_GT(seed.size(), 8u);

    Mutator mutator(0x1234567);
    for (int run = 0; run < 3000; ++run) {
        const Bytes& seed = seeds[run % seeds.size()];
        const Bytes variant = mutator.Mutate(seed);
        ASSERT_TRUE(ppmfuzz::FuzzOne(variant.data(), variant.size())) << "run " << run;
    }
}

} // namespace
} // namespace dorvane
