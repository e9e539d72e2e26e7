// Every stream of the reference coder in the fixtures is reproduced byte for
// byte by the encoder and decoded exactly, reading no byte past its end.

#include "PpmFixtures.h"

#include "crypto/ppm/Ppm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace dorvane {
namespace {

using ppmtest::Bytes;
using ppmtest::FixtureCase;

class PpmFixtureTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(PpmFixtureTest, EncoderWritesTheReferenceStreamAndDecoderRestoresTheInput)
{
    const FixtureCase& c = GetParam();
    const Bytes& input = ppmtest::FixtureInput(c.Input);
    ASSERT_EQ(input.size(), c.InputLength);
    ASSERT_EQ(ppmtest::Sha256Hex(input), c.InputSha256) << "input generator port is not exact";
    const Bytes expected = ppmtest::ReadFile(ppmtest::FixturePath(c.Stream));
    ASSERT_GT(expected.size(), 8u);

    TPpmModel model;
    Bytes encoded(input.size() + input.size() / 20 + 50);
    const std::size_t written =
        PpmEncodeBlock(input.data(), input.size(), encoded.data(), encoded.size(), c.Order, c.MemoryMb, model);
    ASSERT_EQ(written, expected.size());
    encoded.resize(written);
    EXPECT_TRUE(encoded == expected) << "first difference at byte "
                                     << (std::mismatch(encoded.begin(), encoded.end(), expected.begin()).first -
                                         encoded.begin());

    // The stream sits at the very end of its own allocation, so a read past it
    // is a read outside the block (a sanitizer build reports it).
    auto exact = std::make_unique<std::uint8_t[]>(expected.size());
    std::memcpy(exact.get(), expected.data(), expected.size());
    Bytes decoded(input.size());
    const std::size_t produced = PpmDecodeBlock(exact.get(), expected.size(), decoded.data(), decoded.size(), model);
    ASSERT_EQ(produced, input.size());
    EXPECT_TRUE(decoded == input);
}

std::string CaseName(const ::testing::TestParamInfo<FixtureCase>& info)
{
    std::string name = info.param.Name;
    std::replace_if(
        name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Reference, PpmFixtureTest, ::testing::ValuesIn(ppmtest::ReadManifest()), CaseName);

} // namespace
} // namespace dorvane
