#pragma once
// The golden PPM streams: the manifest's rows, their inputs (stored or rebuilt
// by a port of the fixtures' input generator) and small file helpers.

#include <cstdint>
#include <string>
#include <vector>

namespace dorvane::ppmtest {

using Bytes = std::vector<std::uint8_t>;

struct FixtureCase {
    std::string Name;  // e.g. "text64k.o5_m25"
    std::string Input; // "inputs/NAME" or "gen:NAME"
    std::size_t InputLength = 0;
    std::string InputSha256;
    int Order = 0;
    int MemoryMb = 0;
    std::string Stream; // file name of the expected stream
    int Restarts = 0;
};

std::string FixturePath(const std::string& relative);
Bytes ReadFile(const std::string& path);
std::string Sha256Hex(const Bytes& data);

std::vector<FixtureCase> ReadManifest();

// The input bytes of a manifest input ("inputs/abc.bin" or "gen:mix1536k.bin"),
// memoised; empty for an unknown name.
const Bytes& FixtureInput(const std::string& input);

// The generators themselves, for tests that want other sizes.
Bytes GeneratedText(std::uint32_t seed, std::size_t length);
Bytes GeneratedMix(std::uint32_t seed, std::size_t length);

} // namespace dorvane::ppmtest
