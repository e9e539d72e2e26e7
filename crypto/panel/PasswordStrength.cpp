/*
 * Scores a password from 0 to 1 by the entropy of its bytes, times log10 of its length, times
 * c/64. c is the entropy of the steps between neighbouring bytes plus the entropy of the steps
 * between their kKeyboard positions. Walks along a key row therefore add little to c. The result
 * is clamped to 1, and PasswordStrengthPercent scales it to whole percent.
 */
#include "crypto/panel/PasswordStrength.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace dorvane {

namespace {

// The German keyboard, row by row and then shifted, in Windows-1252; a byte's
// position (from 1) stands for the byte in the keyboard string.
constexpr std::string_view kKeyboard = "^1234567890\xDF\xB4"
                                       "qwertzuiop\xFC+"
                                       "asdfghjkl\xF6\xE4#"
                                       "<yxcvbnm,.-"
                                       "\xB0!\"\xA7$%&/()=?`"
                                       "QWERTZUIOP\xDC*"
                                       "ASDFGHJKL\xD6\xC4'"
                                       ">YXCVBNM;:_";
static_assert(kKeyboard.size() == 96);

// Each step is the earlier byte minus the later one, wrapped to a byte, so a rise by one becomes
// 255. A string of n bytes gives n-1 steps, and none when it has fewer than two bytes.
std::string Differences(std::string_view bytes)
{
    std::string steps;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        steps += static_cast<char>(static_cast<unsigned char>(bytes[i]) - static_cast<unsigned char>(bytes[i + 1]));
    return steps;
}

// A byte absent from kKeyboard passes through as itself, and find takes the first match.
std::string KeyboardPositions(std::string_view bytes)
{
    std::string positions;
    for (const char c : bytes) {
        const auto at = kKeyboard.find(c);
        positions += at == std::string_view::npos ? c : static_cast<char>(at + 1);
    }
    return positions;
}

} // namespace

double ShannonEntropy(std::string_view bytes)
{
    if (bytes.empty())
        return 0;
    // The counts are indexed by unsigned byte value, so the result lies between 0 and 8 bits.
    std::array<std::size_t, 256> counts{};
    for (const char c : bytes)
        ++counts[static_cast<unsigned char>(c)];
    const double m = static_cast<double>(bytes.size());
    double entropy = 0;
    for (const std::size_t count : counts) {
        if (count == 0)
            continue;
        const double share = static_cast<double>(count) / m;
        entropy -= share * std::log2(share);
    }
    return entropy;
}

double PasswordStrength(std::string_view password)
{
    const double h = ShannonEntropy(password);
    if (h == 0)
        return 0;
    const double c = ShannonEntropy(Differences(KeyboardPositions(password))) + ShannonEntropy(Differences(password));
    // Any password shorter than three bytes ends here: two bytes give one step per string, whose
    // entropy is 0, as the test row "ab" expects. "123456789" also scores 0, since both of its
    // step strings are eight equal steps.
    if (c == 0)
        return 0;
    const double strength = std::abs(h * std::log10(static_cast<double>(password.size())) * (c / 64));
    return std::min(strength, 1.0);
}

int PasswordStrengthPercent(std::string_view password)
{
    return static_cast<int>(std::nearbyint(PasswordStrength(password) * 100));
}

} // namespace dorvane
