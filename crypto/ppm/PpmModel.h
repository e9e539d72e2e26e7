#pragma once
// The PPMd variant G model: contexts with their symbol statistics in the
// sub-allocator's heap, the binary-context and secondary escape estimation
// tables, and the symbol coding of both directions over the range coder.

#include "crypto/ppm/Ppm.h"
#include "crypto/ppm/PpmRangeCoder.h"
#include "crypto/ppm/PpmSubAllocator.h"

#include <cstddef>
#include <cstdint>

namespace dorvane::ppm {

#pragma pack(push, 1)
// One symbol of a context: 6 bytes in the heap.
struct TState {
    std::uint8_t Symbol;
    std::uint8_t Freq;
    std::uint32_t Successor; // context offset, 0 for none
};

// One context: 12 bytes, one heap unit. A context of one symbol (binary
// context) keeps that symbol in place of its frequency sum and table offset;
// so does a placeholder (NumStats 0), a context not yet made real.
struct TContext {
    std::uint16_t NumStats;
    union {
        struct {
            std::uint16_t SummFreq;
            std::uint32_t Stats; // offset of NumStats states
        };
        TState One;
    };
    std::uint32_t Suffix; // the context one order shorter, 0 for order 0
};
#pragma pack(pop)
static_assert(sizeof(TState) == 6 && sizeof(TContext) == TSubAllocator::UnitSize);

// Secondary escape estimation for contexts whose symbols were partly masked.
struct TSee2Context {
    std::uint16_t Summ;
    std::uint8_t Shift;
    std::uint8_t Count;

    void Init(int initValue);
    std::uint32_t Mean();
    void Update();
};

} // namespace dorvane::ppm

namespace dorvane {

class TPpmModel::TImpl final {
public:
    bool ReserveMemory(int memoryMb) { return m_heap.Reserve(memoryMb); }
    void ReleaseMemory() { m_heap.Release(); }
    std::size_t MemoryBytes() const { return m_heap.HeapBytes(); }

    // Codes input into coder bytes at out (the stream past its header word).
    // Returns the number of bytes written, or 0 when they would not fit.
    std::size_t Encode(const std::uint8_t* input, std::size_t length, std::uint8_t* out, std::size_t room,
                       int maxOrder);
    // Decodes coder bytes; returns the number of bytes produced, 0 when they
    // would not fit in room or the stream is beyond repair.
    std::size_t Decode(const std::uint8_t* in, std::size_t length, std::uint8_t* out, std::size_t room, int maxOrder);

private:
    using TState = ppm::TState;
    using TContext = ppm::TContext;

    TContext* Ctx(std::uint32_t offset) const { return reinterpret_cast<TContext*>(m_heap.Base() + offset); }
    TState* States(std::uint32_t offset) const { return reinterpret_cast<TState*>(m_heap.Base() + offset); }
    std::uint32_t OffsetOf(const void* p) const
    {
        return static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(p) - m_heap.Base());
    }
    TState* StatsOf(const TContext* c) const { return States(c->Stats); }
    TState* FindSymbol(TContext* c, unsigned symbol) const;

    void StartModel();
    void ClearMask();
    void Rescale(TContext* c);
    bool MakeRoot(unsigned skipCount, TState* suffixState);
    void UpdateModel();
    void RestartModel();
    void AfterSymbol();

    std::uint16_t& BinSummFor(TContext* c);
    void FoundBinary(TState& s, std::uint16_t& bs);
    void EscapeBinary(TState& s, std::uint16_t& bs);
    void Update1(TContext* c, TState* p);
    void Update2(TContext* c, TState* p);
    ppm::TSee2Context* MakeEscFreq2(TContext* c, int diff);
    void MaskAll(TContext* c, TState* last);

    void EncodeBinSymbol(TContext* c, int symbol);
    void EncodeSymbol1(TContext* c, int symbol);
    void EncodeSymbol2(TContext* c, int symbol);
    void DecodeBinSymbol(TContext* c, ppm::TRangeDecoder& coder);
    void DecodeSymbol1(TContext* c, ppm::TRangeDecoder& coder);
    void DecodeSymbol2(TContext* c, ppm::TRangeDecoder& coder);

    ppm::TSubAllocator m_heap;
    TContext* m_minContext = nullptr;
    TContext* m_medContext = nullptr;
    TContext* m_maxContext = nullptr;
    TState* m_foundState = nullptr;
    int m_numMasked = 0;
    int m_initEsc = 0;
    int m_orderFall = 0;
    int m_maxOrder = 0;
    bool m_failed = false; // the model reached a state the reference cannot go on from
    std::uint8_t m_escCount = 0;
    std::uint8_t m_prevSuccess = 0;
    std::uint8_t m_charMask[256] = {};
    std::uint16_t m_binSumm[128][16] = {};
    ppm::TSee2Context m_see2[44][8] = {};
    ppm::TSubRange m_subRange;
};

} // namespace dorvane
