#pragma once
// The model's heap: a block of memoryMb x 2^20 bytes cut into 12-byte units.
// Contexts are taken one unit at a time from the top, symbol tables in 38 size
// classes (1 to 128 units) from the bottom or from per-class free lists. A
// reserve of 128 blocks of 128 units at the bottom is held back and released
// once, the first time the bottom meets the top. Freed blocks are never merged.
//
// Blocks are addressed by 32-bit offsets so that a context stays 12 bytes and
// a symbol state 6 bytes on every platform: when the model runs out of memory
// (and restarts) depends on these sizes. Offset 0 is the null block; it is a
// zeroed guard unit in front of the heap, so a stray null offset reads zeros.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace dorvane::ppm {

class TSubAllocator final {
public:
    static constexpr std::uint32_t UnitSize = 12;
    static constexpr int IndexCount = 38;
    static constexpr int MaxUnits = 128;

    // Obtains a heap of memoryMb MB unless one of that size is already held.
    // Returns false when the memory cannot be obtained.
    bool Reserve(int memoryMb);
    void Release();
    std::size_t HeapBytes() const { return m_memory ? m_heapBytes : 0; }

    // Forgets every block: the whole heap is free again.
    void Init();

    std::uint32_t AllocContext();
    std::uint32_t AllocUnitsRare(int units);
    std::uint32_t ExpandUnits(std::uint32_t block, int oldUnits);
    std::uint32_t ShrinkUnits(std::uint32_t block, int oldUnits, int newUnits);
    void FreeUnits(std::uint32_t block, int oldUnits) { InsertNode(block, UnitsToIndex(oldUnits)); }

    std::uint8_t* Base() const { return m_memory.get(); }

private:
    static int UnitsToIndex(int units);
    static std::uint32_t IndexToBytes(int index);
    void InsertNode(std::uint32_t block, int index);
    std::uint32_t RemoveNode(int index);
    std::uint32_t& NextOf(std::uint32_t block);
    void SplitBlock(std::uint32_t block, int oldIndex, int newIndex);
    void ReleaseReserve();

    std::unique_ptr<std::uint8_t[]> m_memory;
    std::uint32_t m_heapBytes = 0;
    std::uint32_t m_loUnit = 0;  // next free byte at the bottom
    std::uint32_t m_hiUnit = 0;  // end of the free middle; contexts grow down from here
    std::uint32_t m_reserve = 0; // start of the held-back reserve, 0 once released
    std::uint32_t m_freeList[IndexCount] = {};
};

} // namespace dorvane::ppm
