// The block entries: header word, round trips over the parameter range,
// bounded output in both directions, refused headers, damaged streams and
// models reused across calls and threads.

#include "PpmFixtures.h"

#include "crypto/ppm/Ppm.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace dorvane {
namespace {

using ppmtest::Bytes;

// Fill value for the bytes around a room; reading it back afterwards shows the coder never wrote
// there.
constexpr std::uint8_t Sentinel = 0xA5;

// The room exceeds the worst-case growth, so any zero return is a refusal, and resizing to that
// zero hands the caller an empty vector.
Bytes Encode(const Bytes& input, int order, int memoryMb, TPpmModel& model)
{
    Bytes out(input.size() + input.size() / 20 + 64);
    const std::size_t n = PpmEncodeBlock(input.data(), input.size(), out.data(), out.size(), order, memoryMb, model);
    out.resize(n);
    return out;
}

// The output is cut to the count returned, so the caller sees exactly what was produced. produced
// also lets a caller tell a zero-length result apart from the content.
Bytes Decode(const Bytes& stream, std::size_t room, TPpmModel& model, std::size_t* produced = nullptr)
{
    Bytes out(room);
    const std::size_t n = PpmDecodeBlock(stream.data(), stream.size(), out.data(), out.size(), model);
    if (produced)
        *produced = n;
    out.resize(n);
    return out;
}

// A fixed seed makes every call with the same length return the same text.
Bytes Text(std::size_t n)
{
    return ppmtest::GeneratedText(11, n);
}

// One model encodes under three order and memory settings in turn, so each call must set the model
// up from its own parameters. Only the first four bytes, the header word, are compared with fixed
// values.
TEST(PpmBlock, StreamsOfTheThreeMethodsBeginWithTheirHeaderWords)
{
    struct Method {
        int Order, MemoryMb;
        Bytes Head;
    };
    const Method methods[] = {
        {2, 10, {0x91, 0x60, 0x00, 0x00}}, {5, 25, {0x84, 0x61, 0x00, 0x00}}, {13, 100, {0x3C, 0x66, 0x00, 0x00}}};
    TPpmModel model;
    for (const Method& m : methods) {
        const Bytes stream = Encode(Bytes{'x'}, m.Order, m.MemoryMb, model);
        ASSERT_GE(stream.size(), 8u); // header and at least the 4-byte flush
        EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 4), m.Head);
        EXPECT_EQ(Decode(stream, 1, model), Bytes{'x'});
    }
}

TEST(PpmBlock, RoundTripsEveryOrderAndTheMemoryLimits)
{
    // Order 1 goes beyond the reference, which stops after one byte (see the
    // model's update); mixed data at 1 MB makes every order restart its model.
    const Bytes mixed = ppmtest::GeneratedMix(5, 300000);
    const Bytes text = Text(20000);
    TPpmModel model;
    // At 1 MB every order from the smallest to the largest must still round-trip, for plain text
    // and for the 300,000-byte mix.
    for (int order = PpmMinOrder; order <= PpmMaxOrder; ++order) {
        for (const Bytes* input : {&text, &mixed}) {
            const Bytes stream = Encode(*input, order, 1, model);
            ASSERT_GT(stream.size(), 8u) << "order " << order;
            EXPECT_TRUE(Decode(stream, input->size(), model) == *input) << "order " << order;
        }
    }
    const Bytes stream = Encode(text, 6, PpmMaxMemoryMb, model);
    // Reads the header word little-endian from the first four bytes.
    EXPECT_EQ(stream[0] | stream[1] << 8 | stream[2] << 16 | stream[3] << 24, 0x6FF5);
    EXPECT_TRUE(Decode(stream, text.size(), model) == text);
}

TEST(PpmBlock, CompressesARunAndExpandsRandomBytesOnlySlightly)
{
    TPpmModel model;
    const Bytes run(1048576, 'q');
    const Bytes runStream = Encode(run, 5, 25, model);
    EXPECT_LT(runStream.size(), 1000u);
    EXPECT_TRUE(Decode(runStream, run.size(), model) == run);

    Bytes random(100000);
    std::uint32_t state = 99;
    for (auto& b : random)
        b = static_cast<std::uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
    const Bytes randomStream = Encode(random, 13, 100, model);
    EXPECT_GT(randomStream.size(), random.size());
    // The expansion limit is the same size + size / 20 + 50 room that the fuzzing step gives its
    // encoder.
    EXPECT_LT(randomStream.size(), random.size() + random.size() / 20 + 50);
    EXPECT_TRUE(Decode(randomStream, random.size(), model) == random);
}

TEST(PpmBlock, RefusesBadArgumentsAndHeadersOfOtherVariants)
{
    const Bytes input = Text(100);
    Bytes out(1000);
    // Order 0 and 17 lie outside the order range, and memory 0 and 257 outside the memory range;
    // each call must return 0.
    for (auto [order, memory] : {std::pair{0, 10}, {17, 10}, {5, 0}, {5, 257}})
        EXPECT_EQ(PpmEncodeBlock(input.data(), input.size(), out.data(), out.size(), order, memory), 0u);
    EXPECT_EQ(PpmEncodeBlock(input.data(), 0, out.data(), out.size(), 5, 10), 0u);

    TPpmModel model;
    Bytes stream = Encode(input, 5, 25, model);
    ASSERT_EQ(Decode(stream, 1000, model), input);
    Bytes variantH = stream;
    // Keeps the low nibble of byte 1 and replaces its high nibble.
    variantH[1] = static_cast<std::uint8_t>((variantH[1] & 0x0F) | 0x70);
    Bytes highBits = stream;
    highBits[2] = 0x01;
    // A foreign variant, a nonzero third header byte and a 3-byte stream cut inside the header
    // must each return 0 and leave all 1000 target bytes at the sentinel.
    for (const Bytes& bad : {variantH, highBits, Bytes(stream.begin(), stream.begin() + 3)}) {
        Bytes target(1000, Sentinel);
        EXPECT_EQ(PpmDecodeBlock(bad.data(), bad.size(), target.data(), target.size(), model), 0u);
        EXPECT_EQ(target, Bytes(1000, Sentinel));
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// Left out of AddressSanitizer builds, whose shadow memory needs far more address space than such
// a limit allows.
TEST(PpmBlock, FailsWhenTheModelMemoryCannotBeObtained)
{
    // In a child process whose address space has 64 MB left: enough for a
    // 4 MB heap, too small for a 256 MB one.
    const auto child = [] {
        std::size_t pages = 0;
        // The first field of /proc/self/statm is the process's current size in pages, so room is
        // what the process already uses plus 64 MB.
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        // Exit codes 2 and 3 mark a setup failure and keep it apart from a failed check, which
        // exits with 1.
        if (!statm || std::fscanf(statm, "%zu", &pages) != 1)
            std::exit(2);
        std::fclose(statm);
        const rlim_t room = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (64u << 20);
        const rlimit limit{room, room};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            std::exit(3);
        const Bytes input = Text(1000);
        Bytes out(2000);
        TPpmModel model;
        // A refused heap must leave the model holding no memory at all.
        const bool refused =
            PpmEncodeBlock(input.data(), input.size(), out.data(), out.size(), 6, PpmMaxMemoryMb, model) == 0 &&
            model.MemoryBytes() == 0;
        // The same model must still work at 4 MB after the failed reservation.
        const std::size_t small = PpmEncodeBlock(input.data(), input.size(), out.data(), out.size(), 6, 4, model);
        out.resize(small);
        out[0] = 0x05;
        out[1] = 0x6F; // the same stream announced with 256 MB
        Bytes back(1000);
        // The header now asks for a heap that cannot be obtained, so decoding must fail instead of
        // producing output.
        const bool decodeRefused = PpmDecodeBlock(out.data(), out.size(), back.data(), back.size(), model) == 0;
        std::exit(refused && small > 0 && decodeRefused ? 0 : 1);
    };
    // EXPECT_EXIT runs the child in its own process, so the address-space limit never reaches the
    // test runner.
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}
#endif

TEST(PpmBlock, NeitherDirectionWritesPastItsRoom)
{
    TPpmModel model;
    const Bytes input = Text(5000);
    const Bytes stream = Encode(input, 5, 25, model);
    ASSERT_FALSE(stream.empty());

    // Encoder: the exact room is enough, one byte less fails without touching
    // the byte behind the room.
    for (std::size_t room : {stream.size(), stream.size() - 1, std::size_t{5}, std::size_t{3}}) {
        Bytes out(room + 1, Sentinel);
        const std::size_t n = PpmEncodeBlock(input.data(), input.size(), out.data(), room, 5, 25, model);
        EXPECT_EQ(n, room == stream.size() ? stream.size() : 0u) << "room " << room;
        EXPECT_EQ(out[room], Sentinel) << "room " << room;
    }

    // Decoder: the same for the output.
    for (std::size_t room : {input.size(), input.size() - 1, std::size_t{0}}) {
        Bytes out(room + 1, Sentinel);
        const std::size_t n = PpmDecodeBlock(stream.data(), stream.size(), out.data(), room, model);
        EXPECT_EQ(n, room == input.size() ? input.size() : 0u) << "room " << room;
        EXPECT_EQ(out[room], Sentinel) << "room " << room;
    }
}

TEST(PpmBlock, TruncatedStreamsNeverDecodeToTheInput)
{
    // Missing bytes read as all ones, which is where the final escape lies, so
    // the last one to three bytes may be lost unnoticed; from four bytes on
    // the result is wrong in length or content.
    for (const char* name : {"text1k.o2_m10.ppmd", "text64k.o5_m25.ppmd", "abc.o13_m100.ppmd"}) {
        const Bytes stream = ppmtest::ReadFile(ppmtest::FixturePath(name));
        // Each fixture stream is paired with the input it was made from.
        const std::string inputName = std::string(name).starts_with("abc")      ? "inputs/abc.bin"
                                      : std::string(name).starts_with("text1k") ? "inputs/text1k.txt"
                                                                                : "inputs/text64k.txt";
        const Bytes& input = ppmtest::FixtureInput(inputName);
        TPpmModel model;
        // cut bytes are removed from the end, at least 4 of them, while at least the 4-byte header
        // remains.
        for (std::size_t cut = 4; cut <= stream.size() - 4; ++cut) {
            // Every cut within 64 bytes of either end is tried; between those, only multiples of
            // 97.
            if (cut > 64 && cut < stream.size() - 64 && cut % 97 != 0)
                continue; // the middle of long streams by sample
            const Bytes shorter(stream.begin(), stream.end() - static_cast<std::ptrdiff_t>(cut));
            std::size_t produced = 0;
            // The room is 100 bytes past the input, so a decode that runs long reaches a wrong
            // length instead of being stopped by the room.
            const Bytes decoded = Decode(shorter, input.size() + 100, model, &produced);
            EXPECT_FALSE(produced == input.size() && decoded == input) << name << " cut " << cut;
        }
    }
}

// The reused model codes in a different order than the fresh one and must still give identical
// streams, so no state may carry over from earlier calls.
TEST(PpmBlock, AModelKeepsItsMemoryAndCodesLikeAFreshOne)
{
    const Bytes a = Text(30000);
    const Bytes b = ppmtest::GeneratedMix(3, 200000);
    TPpmModel fresh;
    const Bytes a5 = Encode(a, 5, 25, fresh);
    const Bytes b13 = Encode(b, 13, 1, fresh); // restarts inside
    const Bytes b2 = Encode(b, 2, 10, fresh);

    TPpmModel reused;
    // A new model holds no heap until its first call.
    EXPECT_EQ(reused.MemoryBytes(), 0u);
    EXPECT_EQ(Encode(b, 13, 1, reused), b13);
    EXPECT_EQ(Encode(a, 5, 25, reused), a5);
    // The heap is memoryMb << 20 bytes after an encode at that size.
    EXPECT_EQ(reused.MemoryBytes(), 25u << 20);
    EXPECT_EQ(Decode(a5, a.size(), reused), a); // same size: the heap is kept
    EXPECT_EQ(Encode(b, 2, 10, reused), b2);
    // A different size replaces the heap instead of keeping the 25 MB one.
    EXPECT_EQ(reused.MemoryBytes(), 10u << 20);
    reused.ReleaseMemory();
    EXPECT_EQ(reused.MemoryBytes(), 0u);
    // After release, this decode must obtain a 1 MB heap again, and the model restarts inside the
    // stream as it did when encoding.
    EXPECT_EQ(Decode(b13, b.size(), reused), b);

    TPpmModel moved = std::move(reused);
    EXPECT_EQ(Decode(b2, b.size(), moved), b);
    EXPECT_EQ(Decode(b2, b.size(), reused), b); // a moved-from model starts over
}

// Expected streams are made on one thread first. Each worker then owns its model and runs two
// rounds, the second reusing the heap kept from the first, and both results must match byte for
// byte.
TEST(PpmBlock, TwoModelsCodeAtTheSameTimeOnTwoThreads)
{
    const Bytes a = ppmtest::GeneratedMix(21, 300000);
    const Bytes b = Text(300000);
    TPpmModel single;
    const Bytes expectedA = Encode(a, 13, 2, single);
    const Bytes expectedB = Encode(b, 5, 25, single);

    Bytes streamA, streamB, backA, backB;
    auto work = [](const Bytes& input, int order, int memory, Bytes& stream, Bytes& back) {
        TPpmModel model;
        for (int round = 0; round < 2; ++round) {
            stream = Encode(input, order, memory, model);
            back = Decode(stream, input.size(), model);
        }
    };
    std::thread first(work, std::cref(a), 13, 2, std::ref(streamA), std::ref(backA));
    std::thread second(work, std::cref(b), 5, 25, std::ref(streamB), std::ref(backB));
    first.join();
    second.join();
    EXPECT_EQ(streamA, expectedA);
    EXPECT_EQ(streamB, expectedB);
    EXPECT_EQ(backA, a);
    EXPECT_EQ(backB, b);
}

} // namespace
} // namespace dorvane
