#pragma once
// PPM compression of one block into one self-contained stream (PPMd variant G
// with a 4-byte header word), and back.
//
// Stream: header word (little-endian 32 bit: order - 1 in bits 0-3, memory in
// MB - 1 in bits 4-11, 6 in bits 12-15, zero above), then the range coder's
// bytes ending with its 4-byte flush. There is no length field: the stream
// ends with an end symbol that escapes past the order-0 context.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace dorvane {

inline constexpr int PpmMinOrder = 1;
inline constexpr int PpmMaxOrder = 16;
inline constexpr int PpmMinMemoryMb = 1;
inline constexpr int PpmMaxMemoryMb = 256;

// The model of one coder: its heap, context tree, estimation tables and coder
// registers. A model codes one block at a time; two models may work at the
// same time on two threads. The heap is kept between calls that ask for the
// same memory size and released with the model (or by ReleaseMemory).
class TPpmModel final {
public:
    TPpmModel();
    ~TPpmModel();
    TPpmModel(TPpmModel&&) noexcept;
    TPpmModel& operator=(TPpmModel&&) noexcept;
    TPpmModel(const TPpmModel&) = delete;
    TPpmModel& operator=(const TPpmModel&) = delete;

    // Bytes of model memory held between calls (0 when none is held).
    std::size_t MemoryBytes() const;
    void ReleaseMemory();

    class TImpl;

private:
    friend std::size_t PpmEncodeBlock(const std::uint8_t*, std::size_t, std::uint8_t*, std::size_t, int, int,
                                      TPpmModel&);
    friend std::size_t PpmDecodeBlock(const std::uint8_t*, std::size_t, std::uint8_t*, std::size_t, TPpmModel&);
    std::unique_ptr<TImpl> m_impl;
};

// Encodes input[0, inputLength) (at least 1 byte) into output with the given
// model order (1..16) and model memory in MB (1..256). Returns the number of
// bytes written, header word included, or 0 when the arguments are out of
// range, the model memory cannot be obtained or the stream would not fit in
// outputRoom bytes. Nothing is written past outputRoom.
// The coder bytes are those of the published variant G coder; at order 1,
// where that coder cannot go past the first byte, the model goes on with a
// placeholder for the next context as it does at the other orders.
std::size_t PpmEncodeBlock(const std::uint8_t* input, std::size_t inputLength, std::uint8_t* output,
                           std::size_t outputRoom, int order, int memoryMb, TPpmModel& model);

// Decodes one stream of streamLength bytes into output. Returns the number of
// bytes produced, or 0 when the header word is not one of variant G, the model
// memory cannot be obtained or the stream decodes to more than outputRoom
// bytes. A damaged stream gives wrong bytes or a wrong count; the input is
// never read past streamLength (missing bytes count as 0xFF, all bits set).
std::size_t PpmDecodeBlock(const std::uint8_t* stream, std::size_t streamLength, std::uint8_t* output,
                           std::size_t outputRoom, TPpmModel& model);

// The same with a model of their own that lives for the call only: the model
// memory is obtained and released for every block. Callers coding many blocks
// keep a TPpmModel (one per thread) instead.
std::size_t PpmEncodeBlock(const std::uint8_t* input, std::size_t inputLength, std::uint8_t* output,
                           std::size_t outputRoom, int order, int memoryMb);
std::size_t PpmDecodeBlock(const std::uint8_t* stream, std::size_t streamLength, std::uint8_t* output,
                           std::size_t outputRoom);

// The header word of a stream coded with these parameters.
constexpr std::uint32_t PpmHeaderWord(int order, int memoryMb)
{
    return static_cast<std::uint32_t>(order - 1) | (static_cast<std::uint32_t>(memoryMb - 1) << 4) | (6u << 12);
}

} // namespace dorvane
