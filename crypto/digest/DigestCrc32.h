#pragma once
// The CRC-32 behind the duplicate finder's "CRC32" digest: polynomial
// 0x04C11DB7 processed most significant bit first, register started at
// 0xFFFFFFFF and inverted at the end (the CRC-32/BZIP2 value). The digest text
// writes the four bytes of that value in reverse order, so "abc" reads
// "73bb8c64".

#include <cstddef>
#include <cstdint>
#include <string>

namespace dorvane {

class DigestCrc32 final {
public:
    void Update(const void* data, std::size_t size);
    // The CRC-32/BZIP2 value of everything fed so far.
    std::uint32_t Value() const { return ~m_register; }
    // Eight lowercase hex digits, least significant byte of Value() first.
    std::string Text() const;

private:
    std::uint32_t m_register = 0xFFFFFFFFu;
};

} // namespace dorvane
