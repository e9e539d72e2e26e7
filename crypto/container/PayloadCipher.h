#pragma once
// Encryption of a whole payload or check block in place: a fresh Rijndael
// object keyed from the password (RIPEMD-128, cmCTS, initial vector from the
// key) per call, so every record starts its feedback from the same vector and
// the work on one block depends on nothing but its own inputs.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dorvane {

// Both throw what the cipher layer throws; callers turn that into a failed buffer.
void EncodeWithPassword(std::string_view password, std::uint8_t* data, std::size_t size);
void DecodeWithPassword(std::string_view password, std::uint8_t* data, std::size_t size);

} // namespace dorvane
