#include "crypto/container/CompressionMethod.h"

#include <array>

namespace dorvane {

namespace {

constexpr int kKiB = 1024;

constexpr std::array<TMethodParameters, kMethodCount> kMethods{{
    {TCompressorFamily::Stored, 0, 0, 1024 * kKiB},
    {TCompressorFamily::Zlib, 1, 0, 512 * kKiB},
    {TCompressorFamily::Zlib, 5, 0, 1024 * kKiB},
    {TCompressorFamily::Ppm, 5, 25, 1024 * kKiB},
    {TCompressorFamily::Ppm, 13, 100, 1536 * kKiB},
    {TCompressorFamily::Zlib, 9, 0, 1536 * kKiB},
    {TCompressorFamily::Ppm, 2, 10, 512 * kKiB},
    {TCompressorFamily::Bzip2, 2, 0, 512 * kKiB},
    {TCompressorFamily::Bzip2, 6, 0, 1024 * kKiB},
    {TCompressorFamily::Bzip2, 9, 0, 1536 * kKiB},
}};

// Rows: CompressionType 0..3; columns: CompressionPriority 0..2.
constexpr int kMethodBySettings[4][3] = {
    {0, 0, 0},
    {1, 5, 2},
    {7, 9, 8},
    {6, 4, 3},
};

} // namespace

TMethodParameters MethodParameters(int method)
{
    if (method < 0 || method >= kMethodCount)
        return {};
    return kMethods[static_cast<std::size_t>(method)];
}

int MethodBlockSize(int method)
{
    return MethodParameters(method).blockSize;
}

int MethodFromSettings(int compressionType, int compressionPriority)
{
    if (compressionType < 0 || compressionType > 3 || compressionPriority < 0 || compressionPriority > 2)
        return 0;
    return kMethodBySettings[compressionType][compressionPriority];
}

} // namespace dorvane
