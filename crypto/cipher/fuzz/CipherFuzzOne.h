#pragma once
// One fuzzing step over the framework's untrusted-input surfaces: codec text,
// keys of any length, buffers of any length and every mode. Shared by the
// libFuzzer target and its replay in the tests; aborts on a broken invariant.

#include <cstddef>
#include <cstdint>

namespace dorvane {

void CipherFuzzOne(const std::uint8_t* data, std::size_t size);

} // namespace dorvane
