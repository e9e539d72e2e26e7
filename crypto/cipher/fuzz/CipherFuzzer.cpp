// libFuzzer entry: build with -DDORVANE_FUZZ=ON and clang.
#include "crypto/cipher/fuzz/CipherFuzzOne.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dorvane::CipherFuzzOne(data, size);
    return 0;
}
