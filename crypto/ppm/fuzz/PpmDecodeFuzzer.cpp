// libFuzzer entry: damaged, truncated and made-up PPM streams for the decoder,
// and round trips of the same bytes through the encoder.

#include "crypto/ppm/fuzz/PpmFuzzOne.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!dorvane::ppmfuzz::FuzzOne(data, size))
        std::abort();
    return 0;
}
