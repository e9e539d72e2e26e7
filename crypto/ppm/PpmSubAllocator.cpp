/*
 * Carves one flat buffer into fixed-size units and hands out blocks of them by 32-bit offset from
 * the buffer start, so 0 can mean none; the first unit is a zeroed guard. Reserve provides the
 * buffer, and Init must run before any allocation. Init empties the free lists, sets aside a
 * reserve area of large blocks at the bottom, and opens a gap that single context units take from
 * the top and other blocks take from the bottom. Freed and split-off blocks go onto singly linked
 * lists per size class, with the link kept in each block's first four bytes.
 */
#include "crypto/ppm/PpmSubAllocator.h"

#include <array>
#include <cstring>
#include <new>

namespace dorvane::ppm {
namespace {

constexpr std::uint32_t HeapStart = TSubAllocator::UnitSize; // behind the null guard unit
constexpr std::uint32_t ReserveBlocks = 128;

// Units per size class: 1-4 by one, 6-12 by two, 15-24 by three, 28-128 by four.
constexpr std::array<std::uint8_t, TSubAllocator::IndexCount> MakeIndexToUnits()
{
    std::array<std::uint8_t, TSubAllocator::IndexCount> units{};
    int index = 0;
    int count = 1;
    for (int step = 1; step <= 4; ++step) {
        // The first three steps make four classes each; the fourth step fills the remaining
        // classes, and the static_assert below pins the last one at MaxUnits.
        const int classes = step < 4 ? 4 : TSubAllocator::IndexCount - 12;
        for (int i = 0; i < classes; ++i, count += step)
            units[index++] = static_cast<std::uint8_t>(count);
        // Leaves a gap between groups: step 1 yields 1..4 and ends at 5, so the next group starts
        // at 6; step 2 yields 6, 8, 10, 12, ends at 14 and continues at 15.
        count += 1;
    }
    return units;
}
constexpr auto IndexToUnits = MakeIndexToUnits();
static_assert(IndexToUnits[3] == 4 && IndexToUnits[4] == 6 && IndexToUnits[8] == 15 && IndexToUnits[12] == 28);
static_assert(IndexToUnits[TSubAllocator::IndexCount - 1] == TSubAllocator::MaxUnits);

// Smallest size class that holds n units, for n = 1..128 at [n - 1].
constexpr std::array<std::uint8_t, TSubAllocator::MaxUnits> MakeUnitsToIndex()
{
    std::array<std::uint8_t, TSubAllocator::MaxUnits> index{};
    int i = 0;
    for (int units = 1; units <= TSubAllocator::MaxUnits; ++units) {
        // Neighbouring classes differ by at most 4 units, so one step per unit count is enough;
        // for example, 5 units moves from class 3 (4 units) to class 4 (6 units).
        if (IndexToUnits[i] < units)
            ++i;
        index[units - 1] = static_cast<std::uint8_t>(i);
    }
    return index;
}
constexpr auto UnitsToIndexTable = MakeUnitsToIndex();

} // namespace

int TSubAllocator::UnitsToIndex(int units)
{
    return UnitsToIndexTable[units - 1];
}

std::uint32_t TSubAllocator::IndexToBytes(int index)
{
    return UnitSize * IndexToUnits[index];
}

bool TSubAllocator::Reserve(int memoryMb)
{
    const std::uint32_t bytes = static_cast<std::uint32_t>(memoryMb) << 20;
    // The same size keeps the buffer as it is; Init resets the bookkeeping, not the content.
    if (m_memory && m_heapBytes == bytes)
        return true;
    Release();
    // Uninitialised on purpose: the pages are touched only as the model grows.
    m_memory.reset(new (std::nothrow) std::uint8_t[HeapStart + bytes]);
    if (!m_memory)
        return false;
    std::memset(m_memory.get(), 0, HeapStart);
    m_heapBytes = bytes;
    return true;
}

void TSubAllocator::Release()
{
    m_memory.reset();
    m_heapBytes = 0;
}

void TSubAllocator::Init()
{
    std::memset(m_freeList, 0, sizeof(m_freeList));
    // The heap size is rounded down to whole units.
    m_hiUnit = HeapStart + UnitSize * (m_heapBytes / UnitSize);
    m_reserve = HeapStart;
    // Ordinary allocation from the bottom starts above the reserve area.
    m_loUnit = HeapStart + ReserveBlocks * MaxUnits * UnitSize;
}

std::uint32_t& TSubAllocator::NextOf(std::uint32_t block)
{
    return *reinterpret_cast<std::uint32_t*>(m_memory.get() + block);
}

void TSubAllocator::InsertNode(std::uint32_t block, int index)
{
    NextOf(block) = m_freeList[index];
    m_freeList[index] = block;
}

std::uint32_t TSubAllocator::RemoveNode(int index)
{
    const std::uint32_t block = m_freeList[index];
    m_freeList[index] = NextOf(block);
    return block;
}

// Keeps the first newIndex-sized part of a block of class oldIndex and files
// the rest under the free lists (in at most two pieces).
void TSubAllocator::SplitBlock(std::uint32_t block, int oldIndex, int newIndex)
{
    int unitsLeft = IndexToUnits[oldIndex] - IndexToUnits[newIndex];
    std::uint32_t rest = block + IndexToBytes(newIndex);
    int index = UnitsToIndex(unitsLeft);
    // For example, class 15 split to class 4 leaves 11 units; no class has 11, so 10 units are
    // filed and the last unit goes to the 1-unit class.
    if (IndexToUnits[index] != unitsLeft) {
        --index;
        InsertNode(rest, index);
        rest += IndexToBytes(index);
        unitsLeft -= IndexToUnits[index];
    }
    InsertNode(rest, UnitsToIndex(unitsLeft));
}

void TSubAllocator::ReleaseReserve()
{
    for (std::uint32_t i = 0; i < ReserveBlocks; ++i) {
        InsertNode(m_reserve, IndexCount - 1);
        m_reserve += MaxUnits * UnitSize;
    }
    // A zero reserve marks the area as released; HeapStart is nonzero, so the area's own offset
    // never reads as zero.
    m_reserve = 0;
}

std::uint32_t TSubAllocator::AllocUnitsRare(int units)
{
    const int index = UnitsToIndex(units);
    if (m_freeList[index])
        return RemoveNode(index);
    const std::uint32_t block = m_loUnit;
    // Takes the block from the bottom of the gap between m_loUnit and m_hiUnit.
    if (m_hiUnit - m_loUnit >= IndexToBytes(index)) {
        m_loUnit += IndexToBytes(index);
        return block;
    }
    if (m_reserve)
        ReleaseReserve();
    int larger = index;
    do {
        // No larger class has a free block, so the allocation fails with 0.
        if (++larger == IndexCount)
            return 0;
    } while (!m_freeList[larger]);
    const std::uint32_t found = RemoveNode(larger);
    SplitBlock(found, larger, index);
    return found;
}

std::uint32_t TSubAllocator::AllocContext()
{
    if (m_hiUnit != m_loUnit)
        return m_hiUnit -= UnitSize;
    return AllocUnitsRare(1);
}

std::uint32_t TSubAllocator::ExpandUnits(std::uint32_t block, int oldUnits)
{
    const int oldIndex = UnitsToIndex(oldUnits);
    // If one more unit still fits the current class (5 to 6 units are both class 4), the block
    // stays where it is.
    if (oldIndex == UnitsToIndex(oldUnits + 1))
        return block;
    const std::uint32_t grown = AllocUnitsRare(oldUnits + 1);
    // On failure 0 is returned and the old block is left untouched.
    if (grown) {
        std::memcpy(m_memory.get() + grown, m_memory.get() + block, IndexToBytes(oldIndex));
        InsertNode(block, oldIndex);
    }
    return grown;
}

std::uint32_t TSubAllocator::ShrinkUnits(std::uint32_t block, int oldUnits, int newUnits)
{
    const int oldIndex = UnitsToIndex(oldUnits);
    const int newIndex = UnitsToIndex(newUnits);
    if (oldIndex == newIndex)
        return block;
    // When a free block of the smaller class exists, the content moves there and the whole old
    // block is freed; otherwise the tail is split off in place.
    if (m_freeList[newIndex]) {
        const std::uint32_t smaller = RemoveNode(newIndex);
        std::memcpy(m_memory.get() + smaller, m_memory.get() + block, IndexToBytes(newIndex));
        InsertNode(block, oldIndex);
        return smaller;
    }
    SplitBlock(block, oldIndex, newIndex);
    return block;
}

} // namespace dorvane::ppm
