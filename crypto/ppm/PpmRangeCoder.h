#pragma once
// The carry-less range coder of PPMd variant G (32-bit low and range, a byte
// leaves whenever the top byte of low is settled, or when range falls below
// 2^15, in which case range is cut to what is left below the next 2^15 step).
// Output and input are bounded: the encoder notes an overflow instead of
// writing past its room; the decoder reads missing bytes as all ones.

#include <cstddef>
#include <cstdint>

namespace dorvane::ppm {

inline constexpr std::uint32_t CoderTop = 1u << 24;
inline constexpr std::uint32_t CoderBottom = 1u << 15;

// The part of the coding interval one symbol takes: [low, high) of scale.
struct TSubRange {
    std::uint32_t LowCount = 0;
    std::uint32_t HighCount = 0;
    std::uint32_t Scale = 0;
};

class TRangeEncoder final {
public:
    TRangeEncoder(std::uint8_t* out, std::size_t room) : m_pos(out), m_end(out + room) {}

    void Encode(const TSubRange& r)
    {
        m_range /= r.Scale;
        m_low += r.LowCount * m_range;
        m_range *= r.HighCount - r.LowCount;
    }
    void EncodeShift(const TSubRange& r, int shift)
    {
        m_range >>= shift;
        m_low += r.LowCount * m_range;
        m_range *= r.HighCount - r.LowCount;
    }
    void Normalize()
    {
        // An empty interval (a zero-frequency escape) can never be decoded:
        // give up instead of shifting out zeros for ever.
        if (m_range == 0)
            m_overflow = true;
        while (!m_overflow && Settled())
            ShiftOut();
    }
    void Flush()
    {
        for (int i = 0; i < 4; ++i)
            ShiftOut();
    }
    // True when the output did not fit (or the coder got stuck).
    bool Overflowed() const { return m_overflow; }
    std::uint8_t* Position() const { return m_pos; }

private:
    bool Settled()
    {
        if ((m_low ^ (m_low + m_range)) < CoderTop)
            return true;
        if (m_range < CoderBottom) {
            m_range = (0u - m_low) & (CoderBottom - 1);
            return true;
        }
        return false;
    }
    void ShiftOut()
    {
        if (m_pos != m_end)
            *m_pos++ = static_cast<std::uint8_t>(m_low >> 24);
        else
            m_overflow = true;
        m_range <<= 8;
        m_low <<= 8;
    }

    std::uint8_t* m_pos;
    std::uint8_t* m_end;
    std::uint32_t m_low = 0;
    std::uint32_t m_range = 0xFFFFFFFFu;
    bool m_overflow = false;
};

class TRangeDecoder final {
public:
    TRangeDecoder(const std::uint8_t* in, std::size_t length) : m_pos(in), m_end(in + length)
    {
        for (int i = 0; i < 4; ++i)
            m_code = (m_code << 8) | NextByte();
    }

    // The count of the next symbol in [0, scale); 0 for scale too large for
    // the current range, which only a damaged stream reaches (see Broken()).
    std::uint32_t CurrentCount(std::uint32_t scale)
    {
        m_range /= scale;
        if (m_range == 0) {
            m_broken = true;
            return 0;
        }
        return (m_code - m_low) / m_range;
    }
    std::uint32_t CurrentShiftCount(int shift)
    {
        m_range >>= shift;
        if (m_range == 0) {
            m_broken = true;
            return 0;
        }
        return (m_code - m_low) / m_range;
    }
    void RemoveSubRange(const TSubRange& r)
    {
        m_low += m_range * r.LowCount;
        m_range *= r.HighCount - r.LowCount;
    }
    void Normalize()
    {
        if (m_range == 0) {
            m_broken = true;
            return;
        }
        for (;;) {
            if ((m_low ^ (m_low + m_range)) >= CoderTop) {
                if (m_range >= CoderBottom)
                    return;
                m_range = (0u - m_low) & (CoderBottom - 1);
            }
            m_code = (m_code << 8) | NextByte();
            m_range <<= 8;
            m_low <<= 8;
        }
    }
    bool Broken() const { return m_broken; }

private:
    // A byte past the end reads as the reference's -1: every bit of the code set.
    std::uint32_t NextByte() { return m_pos != m_end ? *m_pos++ : 0xFFFFFFFFu; }

    const std::uint8_t* m_pos;
    const std::uint8_t* m_end;
    std::uint32_t m_low = 0;
    std::uint32_t m_code = 0;
    std::uint32_t m_range = 0xFFFFFFFFu;
    bool m_broken = false;
};

} // namespace dorvane::ppm
