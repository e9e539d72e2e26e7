// A fixed set of pseudo-random and hand-made inputs through the fuzzing
// step, so that the sanitizer build checks the untrusted-input paths on
// every run.

#include "crypto/cipher/fuzz/CipherFuzzOne.h"
#include "crypto/cipher/tests/TestHex.h"

#include <gtest/gtest.h>

#include <string>

namespace dorvane {
namespace {

TEST(CipherFuzzReplay, PseudoRandomInputs)
{
    for (std::uint32_t seed = 1; seed <= 600; ++seed) {
        const auto bytes = testing::Pattern(seed % 97 + seed / 7, seed);
        CipherFuzzOne(bytes.data(), bytes.size());
    }
}

TEST(CipherFuzzReplay, CodecTextInputs)
{
    const std::string texts[] = {"Zm9vYmFy",
                                 "Zg==",
                                 "Zg=",
                                 "====",
                                 "#0V%T",
                                 "M" + std::string(60, '!'),
                                 "1Eq3o",
                                 "0aF",
                                 "\r\n\r\n",
                                 "`",
                                 "_" + std::string(3, '`'),
                                 "Z\x80\xff"};
    for (int selector = 0; selector < 6; ++selector)
        for (const auto& text : texts) {
            const std::string input = std::string(1, static_cast<char>(selector)) + "\x00" + text;
            CipherFuzzOne(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        }
}

} // namespace
} // namespace dorvane
