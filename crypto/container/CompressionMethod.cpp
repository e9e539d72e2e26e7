#include "crypto/container/CompressionMethod.h"

#include "crypto/container/PayloadCodecs.h"

#include <array>

namespace dorvane {

namespace {

constexpr int kKiB = 1024;

using F = TCompressorFamily;
using P = TCompressionPriority;

// Each compressor's fastest setting goes with 512 KiB blocks, its middle one
// with 1 MiB and its strongest with 1.5 MiB. libdeflate's levels 1, 7 and 10
// (near-optimal parsing) are the fastest that are never larger than zlib's
// 1, 5 and 9 on the data we measured, small-vocabulary text included; its
// levels 5 and 9 lose to zlib's by up to 3 % there.
constexpr std::array<TMethodParameters, kMethodCount> kMethods{{
    // number, family, picked for, level/order, model MB, libdeflate level, block size, coder
    {0, F::Stored, P::Any, 0, 0, 0, 1024 * kKiB, &codecs::kStoredCoder},
    {1, F::Zlib, P::Time, 1, 0, 1, 512 * kKiB, &codecs::kZlibCoder},
    {2, F::Zlib, P::Balanced, 5, 0, 7, 1024 * kKiB, &codecs::kZlibCoder},
    {3, F::Ppm, P::Balanced, 5, 25, 0, 1024 * kKiB, &codecs::kPpmCoder},
    {4, F::Ppm, P::Size, 13, 100, 0, 1536 * kKiB, &codecs::kPpmCoder},
    {5, F::Zlib, P::Size, 9, 0, 10, 1536 * kKiB, &codecs::kZlibCoder},
    {6, F::Ppm, P::Time, 2, 10, 0, 512 * kKiB, &codecs::kPpmCoder},
    {7, F::Bzip2, P::Time, 2, 0, 0, 512 * kKiB, &codecs::kBzip2Coder},
    {8, F::Bzip2, P::Balanced, 6, 0, 0, 1024 * kKiB, &codecs::kBzip2Coder},
    {9, F::Bzip2, P::Size, 9, 0, 0, 1536 * kKiB, &codecs::kBzip2Coder},
}};

constexpr std::array<TCompressionFamilyRow, kCompressionTypeCount> kFamilies{{
    {F::Stored, "keine Kompression", "none"},
    {F::Zlib, "ZLib", "zlib"},
    {F::Bzip2, "BZip", "bzip2"},
    {F::Ppm, "PPM", "ppm"},
}};

constexpr std::array<const char*, kCompressionPriorityCount> kPriorityNames{"speed", "size", "balanced"};

constexpr bool RowsAreInOrder()
{
    for (std::size_t i = 0; i < kMethods.size(); ++i)
        if (kMethods[i].number != static_cast<int>(i))
            return false;
    for (std::size_t i = 0; i < kFamilies.size(); ++i)
        if (static_cast<std::size_t>(kFamilies[i].family) != i)
            return false;
    return true;
}
static_assert(RowsAreInOrder(), "a row's place must be its number");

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
    if (compressionType < 0 || compressionType >= kCompressionTypeCount || compressionPriority < 0 ||
        compressionPriority >= kCompressionPriorityCount)
        return 0;
    const auto family = static_cast<TCompressorFamily>(compressionType);
    const auto priority = static_cast<TCompressionPriority>(compressionPriority);
    for (const TMethodParameters& row : kMethods)
        if (row.family == family && (row.priority == priority || row.priority == P::Any))
            return row.number;
    return 0;
}

std::span<const TCompressionFamilyRow> CompressionFamilies()
{
    return kFamilies;
}

std::span<const char* const> CompressionPriorityNames()
{
    return kPriorityNames;
}

} // namespace dorvane
