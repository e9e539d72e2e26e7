// Fuzz target: DecompressAndDecryptBuffer on arbitrary records, and the
// round trip of arbitrary blocks through the zlib, bzip2 and stored methods.
// The first input byte picks the password and the method.

#include "crypto/container/Containers.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace dorvane;
    if (size == 0)
        return 0;
    const std::uint8_t control = data[0];
    const std::string_view password = (control & 1) != 0 ? std::string_view("fuzz") : std::string_view();
    Bytes out;
    try {
        // The record as given, and with a valid magic so the fuzzer reaches the decoders quickly.
        (void)DecompressAndDecryptBuffer(data + 1, static_cast<std::int64_t>(size - 1), out, password);
        if (size >= 1 + kRecordHeaderSize) {
            Bytes record(data + 1, data + size);
            std::memcpy(record.data(), "AACS", 4);
            StoreLe32(record.data() + 4, static_cast<std::uint32_t>(record.size() - kRecordHeaderSize));
            StoreLe32(record.data() + 20, 0);
            (void)DecompressAndDecryptBuffer(record.data(), static_cast<std::int64_t>(record.size()), out, password);
        }
    } catch (const EContainerError&) {
        // The length message is the one exception the decoder may raise.
    }

    // Methods without a PPM model (the PPM coder has its own fuzz target).
    static constexpr int kMethods[] = {0, 1, 2, 5, 7, 8, 9};
    const int method = kMethods[(control >> 1) % 7];
    Bytes record;
    if (size > 1 && CompressAndEncryptBuffer(data + 1, static_cast<std::int64_t>(size - 1), record, password, method,
                                             (control & 0x80) != 0)) {
        if (!DecompressAndDecryptBuffer(record.data(), static_cast<std::int64_t>(record.size()), out, password) ||
            out.size() != size - 1 || std::memcmp(out.data(), data + 1, size - 1) != 0)
            std::abort();
    }
    return 0;
}
