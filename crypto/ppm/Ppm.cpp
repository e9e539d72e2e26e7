/*
 * Frames PPM coding of one block with a four-byte header word around the model's Encode and
 * Decode. Encoding checks order and memory, writes the header little-endian, reserves the model
 * heap and appends the coder bytes. Decoding reads the header back, recovers order and memory from
 * it, reserves the heap and decodes the rest. Each call borrows the caller's TPpmModel, and the
 * overloads without one build a model that lives for that call only.
 */
#include "crypto/ppm/Ppm.h"

#include "crypto/ppm/PpmModel.h"

namespace dorvane {
namespace {

constexpr std::size_t HeaderSize = 4;
constexpr std::uint32_t VariantG = 6;

bool ValidParameters(int order, int memoryMb)
{
    return order >= PpmMinOrder && order <= PpmMaxOrder && memoryMb >= PpmMinMemoryMb && memoryMb <= PpmMaxMemoryMb;
}

TPpmModel::TImpl& ImplOf(std::unique_ptr<TPpmModel::TImpl>& impl)
{
    if (!impl) // a model that was moved from starts over
        impl = std::make_unique<TPpmModel::TImpl>();
    return *impl;
}

} // namespace

TPpmModel::TPpmModel() : m_impl(std::make_unique<TImpl>()) {}
TPpmModel::~TPpmModel() = default;
TPpmModel::TPpmModel(TPpmModel&&) noexcept = default;
TPpmModel& TPpmModel::operator=(TPpmModel&&) noexcept = default;

std::size_t TPpmModel::MemoryBytes() const
{
    return m_impl ? m_impl->MemoryBytes() : 0;
}

void TPpmModel::ReleaseMemory()
{
    if (m_impl)
        m_impl->ReleaseMemory();
}

std::size_t PpmEncodeBlock(const std::uint8_t* input, std::size_t inputLength, std::uint8_t* output,
                           std::size_t outputRoom, int order, int memoryMb, TPpmModel& model)
{
    if (!input || inputLength == 0 || !output || outputRoom < HeaderSize || !ValidParameters(order, memoryMb))
        return 0;
    const std::uint32_t header = PpmHeaderWord(order, memoryMb);
    // The header is stored before ReserveMemory and Encode run, so a call that returns 0 may still
    // have written these four bytes.
    for (std::size_t i = 0; i < HeaderSize; ++i)
        output[i] = static_cast<std::uint8_t>(header >> (8 * i));
    TPpmModel::TImpl& impl = ImplOf(model.m_impl);
    if (!impl.ReserveMemory(memoryMb))
        return 0;
    const std::size_t coded = impl.Encode(input, inputLength, output + HeaderSize, outputRoom - HeaderSize, order);
    return coded ? HeaderSize + coded : 0;
}

std::size_t PpmDecodeBlock(const std::uint8_t* stream, std::size_t streamLength, std::uint8_t* output,
                           std::size_t outputRoom, TPpmModel& model)
{
    if (!stream || streamLength < HeaderSize || (!output && outputRoom))
        return 0;
    std::uint32_t header = 0;
    for (std::size_t i = 0; i < HeaderSize; ++i)
        header |= static_cast<std::uint32_t>(stream[i]) << (8 * i);
    // Bits 12 and up must equal exactly 6, so a word with anything set above bit 15 is rejected as
    // well.
    if (header >> 12 != VariantG)
        return 0;
    // Reverses PpmHeaderWord: header 0x6F53 gives order 3 + 1 = 4 and memory 0xF5 + 1 = 246 MB;
    // every 4-bit and 8-bit field value lands inside the valid ranges, so no range check follows.
    const int order = static_cast<int>(header & 0xF) + 1;
    const int memoryMb = static_cast<int>((header >> 4) & 0xFF) + 1;
    TPpmModel::TImpl& impl = ImplOf(model.m_impl);
    if (!impl.ReserveMemory(memoryMb))
        return 0;
    return impl.Decode(stream + HeaderSize, streamLength - HeaderSize, output, outputRoom, order);
}

std::size_t PpmEncodeBlock(const std::uint8_t* input, std::size_t inputLength, std::uint8_t* output,
                           std::size_t outputRoom, int order, int memoryMb)
{
    TPpmModel model;
    return PpmEncodeBlock(input, inputLength, output, outputRoom, order, memoryMb, model);
}

std::size_t PpmDecodeBlock(const std::uint8_t* stream, std::size_t streamLength, std::uint8_t* output,
                           std::size_t outputRoom)
{
    TPpmModel model;
    return PpmDecodeBlock(stream, streamLength, output, outputRoom, model);
}

} // namespace dorvane
