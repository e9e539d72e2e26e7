/*
 * Implements a PPM model driving a range coder. Contexts live in a heap: each holds one inline
 * state (binary) or a table of symbol states, and each state links to its successor context.
 * Encode and Decode run the same loop: code the byte in the current context; on escape, mask the
 * symbols just tried and walk suffixes until one codes it, with SEE cells giving the escape scale.
 * AfterSymbol then follows the successor or calls UpdateModel, which adds the symbol to the
 * escaped contexts and builds new ones through MakeRoot. Encoder and decoder must make identical
 * updates in identical order; heap exhaustion restarts the model, and inconsistency sets m_failed,
 * making both stream loops return 0.
 */
#include "crypto/ppm/PpmModel.h"

#include <array>
#include <cstring>
#include <utility>

namespace dorvane::ppm {
namespace {

constexpr int MaxOrderLimit = 16;
// A found symbol whose frequency passes this triggers Rescale; a quarter of it (31) also limits
// the suffix boost and the binary-to-table doubling in UpdateModel.
constexpr int MaxFreq = 124;
constexpr int IntBits = 7;
constexpr int PeriodBits = 7;
constexpr int Interval = 1 << IntBits;
constexpr int BinScale = Interval << PeriodBits; // binary contexts code on a 2^14 scale

constexpr std::uint16_t InitBinEsc[16] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3, 0x5FFB, 0x5545, 0x63D1, 0x5D9D,
                                          0x64A1, 0x5ABC, 0x6632, 0x6051, 0x68F6, 0x549B, 0x6BCA, 0x3AB0};

// Escape frequency a binary context hands to its first multi-symbol form,
// by how sure the binary estimate was.
constexpr std::uint8_t ExpEscape[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};

// SEE row for the number of unmasked symbols (index: count - 1).
constexpr std::array<std::uint8_t, 256> MakeNs2Indx()
{
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        // Counts 1 to 4 get their own row, then rows cover pairs, fours and eights: index 20 gives
        // 8 + (8 >> 2) = 10, and index 255 gives 16 + (211 >> 3) = 42, the last of the 43 rows
        // StartModel fills.
        if (i < 4)
            t[i] = static_cast<std::uint8_t>(i);
        else if (i < 12)
            t[i] = static_cast<std::uint8_t>(4 + ((i - 4) >> 1));
        else if (i < 44)
            t[i] = static_cast<std::uint8_t>(8 + ((i - 12) >> 2));
        else
            t[i] = static_cast<std::uint8_t>(16 + ((i - 44) >> 3));
    }
    return t;
}
constexpr auto Ns2Indx = MakeNs2Indx();

// Binary-context column for the suffix's symbol count (index: count - 1).
constexpr std::array<std::uint8_t, 256> MakeNs2BsIndx()
{
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<std::uint8_t>(i < 6 ? 2 * i : (i < 50 ? 12 : 14));
    return t;
}
constexpr auto Ns2BsIndx = MakeNs2BsIndx();

// Rounded share of a binary estimate that one step moves.
constexpr int BinMean(int summ)
{
    // Adds 32 before shifting by 7, e.g. summ 8000 gives (8000 + 32) >> 7 = 62.
    return (summ + (1 << (PeriodBits - 2))) >> PeriodBits;
}

} // namespace

void TSee2Context::Init(int initValue)
{
    // Summ holds the start value scaled by 2^Shift, so the first Mean returns it: Init(10) stores
    // 80 and 80 >> 3 = 10.
    Shift = PeriodBits - 4;
    Summ = static_cast<std::uint16_t>(initValue << Shift);
    Count = 3;
}

std::uint32_t TSee2Context::Mean()
{
    // Removing the returned share from Summ makes it a decaying sum; the result is kept to 10 bits
    // and raised from 0 to 1, so an escape always gets some code space.
    std::uint32_t mean = Summ >> Shift;
    Summ = static_cast<std::uint16_t>(Summ - mean);
    mean &= 0x3FF;
    return mean + (mean == 0);
}

void TSee2Context::Update()
{
    // Every Count-th success while Shift is below 7 doubles Summ and adds one bit of precision,
    // keeping the mean unchanged; Count grows 24, 48, 96, 192 as Shift goes from 3 to 7, then
    // stops.
    if (Shift < PeriodBits && --Count == 0) {
        Summ = static_cast<std::uint16_t>(Summ + Summ);
        Count = static_cast<std::uint8_t>(3 << Shift++);
    }
}

} // namespace dorvane::ppm

namespace dorvane {

using namespace ppm; // the constants and tables above

// ---------------------------------------------------------------- model start

void TPpmModel::TImpl::StartModel()
{
    // Resetting the heap drops every context of an earlier block, so every stream starts from the
    // same model state.
    m_heap.Init();
    m_failed = false;
    m_initEsc = 0;
    m_numMasked = 0;

    // Order 0: every byte value once, frequency 1, total 257.
    const std::uint32_t root = m_heap.AllocContext();
    TContext* order0 = Ctx(root);
    order0->Suffix = 0;
    order0->NumStats = 256;
    order0->SummFreq = 257;
    // Two states share one unit, so 256 states take 128 units; the (n + 1) >> 1 unit counts
    // elsewhere rely on this.
    order0->Stats = m_heap.AllocUnitsRare(256 / 2);
    TState* stats = StatsOf(order0);
    for (int i = 0; i < 256; ++i)
        stats[i] = TState{static_cast<std::uint8_t>(i), 1, 0};
    m_prevSuccess = 0;

    // A chain of one-symbol contexts (symbol 0) for orders 1 to N-1 and a
    // placeholder at order N; coding starts at order N-1.
    TState* link = stats;
    std::uint32_t shorter = root;
    // For order 3: orders 1 and 2 each hold symbol 0 with frequency 1, order 3 is the placeholder
    // and coding starts at order 2; for order 1 the loop breaks at once, the placeholder's suffix
    // is order 0 and coding starts there.
    for (int order = 1;; ++order) {
        const std::uint32_t next = m_heap.AllocContext();
        TContext* c = Ctx(next);
        c->NumStats = 1;
        c->Suffix = shorter;
        link->Successor = next;
        shorter = next;
        if (order == m_maxOrder)
            break;
        link = &c->One;
        link->Symbol = 0;
        link->Freq = 1;
    }
    m_maxContext = Ctx(shorter);
    m_maxContext->NumStats = 0;
    m_minContext = m_medContext = Ctx(m_maxContext->Suffix);
    m_orderFall = 1;

    for (int i = 0; i < 128; ++i)
        for (int k = 0; k < 16; ++k)
            m_binSumm[i][k] = static_cast<std::uint16_t>(BinScale - InitBinEsc[k] / (i + 2));
    for (int i = 0; i < 43; ++i)
        for (int k = 0; k < 8; ++k)
            m_see2[i][k].Init(4 * i + 10);
    // The row for 256-symbol contexts is a dummy that never adapts.
    m_see2[43][0] = ppm::TSee2Context{0, PeriodBits, 0};

    std::memset(m_charMask, 0, sizeof(m_charMask));
    // A symbol counts as masked only when its m_charMask entry equals m_escCount, so zeroed masks
    // with a count of 1 leave nothing masked.
    m_escCount = 1;
}

void TPpmModel::TImpl::ClearMask()
{
    // AfterSymbol calls this only when m_escCount is 0; Update2 raises the count after each
    // escape-coded symbol, which makes older masks stale without clearing them.
    m_escCount = 1;
    std::memset(m_charMask, 0, sizeof(m_charMask));
}

void TPpmModel::TImpl::RestartModel()
{
    StartModel();
    m_escCount = 0; // makes the caller clear the masks, as after any update
}

TPpmModel::TImpl::TState* TPpmModel::TImpl::FindSymbol(TContext* c, unsigned symbol) const
{
    TState* p = StatsOf(c);
    for (int i = c->NumStats; i > 0; --i, ++p)
        if (p->Symbol == symbol)
            return p;
    // Cannot happen in a consistent model; stay inside the table.
    return StatsOf(c);
}

// ------------------------------------------------------------ model updates

// Halves the frequencies of a context whose found symbol passed MaxFreq,
// keeps the table sorted, drops symbols that fell to 0 and hands the freed
// units back; a context left with one symbol becomes binary again.
void TPpmModel::TImpl::Rescale(TContext* c)
{
    // The found state is swapped down to the front before halving; this can put it ahead of larger
    // states, which the insertion step below puts right.
    const int oldNumStats = c->NumStats;
    int i = oldNumStats - 1;
    TState* const stats = StatsOf(c);
    TState* p = m_foundState;
    for (; p != stats; --p)
        std::swap(p[0], p[-1]);
    stats->Freq += 4;
    c->SummFreq += 4;
    // escFreq starts as the total minus the found count, and each old count is subtracted below,
    // leaving the escape part of SummFreq.
    int escFreq = c->SummFreq - p->Freq;
    // With m_orderFall nonzero an odd count rounds up, so a 1 stays 1; only at m_orderFall 0 can
    // states fall to 0 and be removed.
    const int adder = m_orderFall != 0;
    p->Freq = static_cast<std::uint8_t>((p->Freq + adder) >> 1);
    c->SummFreq = p->Freq;
    do {
        ++p;
        escFreq -= p->Freq;
        p->Freq = static_cast<std::uint8_t>((p->Freq + adder) >> 1);
        c->SummFreq += p->Freq;
        if (p[0].Freq > p[-1].Freq) {
            const TState moving = *p;
            TState* q = p;
            do {
                q[0] = q[-1];
            } while (--q != stats && moving.Freq > q[-1].Freq);
            *q = moving;
        }
    } while (--i);

    // Zero counts sort to the end, so they are counted from the tail; each removed symbol adds 1
    // to the escape share.
    if (p->Freq == 0) {
        do {
            ++i;
        } while ((--p)->Freq == 0);
        escFreq += i;
        c->NumStats = static_cast<std::uint16_t>(c->NumStats - i);
        // With one symbol left, its count and the escape share are halved together until the share
        // is at most 1: count 20 and share 6 become 10 and 3, then 5 and 1.
        if (c->NumStats == 1) {
            TState only = *stats;
            do {
                only.Freq = static_cast<std::uint8_t>(only.Freq - (only.Freq >> 1));
                escFreq >>= 1;
            } while (escFreq > 1);
            m_heap.FreeUnits(c->Stats, (oldNumStats + 1) >> 1);
            c->One = only;
            m_foundState = &c->One;
            return;
        }
    }
    // Half the escape share, rounded up, is added back; units shrink only when the unit count
    // changes, e.g. 7 states in 4 units dropping to 4 states need 2.
    escFreq -= escFreq >> 1;
    c->SummFreq = static_cast<std::uint16_t>(c->SummFreq + escFreq);
    const int oldUnits = (oldNumStats + 1) >> 1;
    const int newUnits = (c->NumStats + 1) >> 1;
    if (oldUnits != newUnits)
        c->Stats = m_heap.ShrinkUnits(c->Stats, oldUnits, newUnits);
    // ShrinkUnits may move the table, so the found pointer is taken afresh from its start.
    m_foundState = StatsOf(c);
}

// Turns the placeholder reached through the found symbol into real contexts:
// one new one-symbol context for each order between the context that already
// has a real successor and the found one, all inheriting the placeholder's
// symbol with a frequency estimated from the shortest of them.
bool TPpmModel::TImpl::MakeRoot(unsigned skipCount, TState* suffixState)
{
    TContext* pc = m_minContext;
    const std::uint32_t upBranch = m_foundState->Successor;
    if (!upBranch) { // the reference would write through a null successor
        m_failed = true;
        // Returning true leaves the caller going on, and Encode or Decode then see m_failed and
        // return 0.
        return true;
    }
    const unsigned symbol = m_foundState->Symbol;
    TState* pending[MaxOrderLimit + 1];
    int count = 0;

    bool walk = true;
    // skipCount 0 also queues the found state so its own successor is replaced; 2, used when
    // m_orderFall is 0, starts one suffix lower; suffixState saves the first search.
    if (skipCount == 0) {
        pending[count++] = m_foundState;
        walk = pc->Suffix != 0;
    } else if (skipCount == 2) {
        pc = Ctx(pc->Suffix);
    }
    if (walk) {
        TState* p = nullptr;
        if (suffixState) {
            p = suffixState;
            pc = Ctx(pc->Suffix);
        }
        for (;;) {
            if (!p) {
                // Only an order-1 model walks off order 0 here (the reference
                // follows the null suffix); order 0 is as far as the walk goes.
                if (!pc->Suffix)
                    break;
                pc = Ctx(pc->Suffix);
                p = pc->NumStats != 1 ? FindSymbol(pc, symbol) : &pc->One;
            }
            // Every state still pointing at the placeholder is queued; the first with another
            // successor gives the real context that the new chain will hang from.
            if (p->Successor != upBranch) {
                pc = Ctx(p->Successor);
                break;
            }
            // pending holds MaxOrderLimit + 1 states; a longer walk sets m_failed instead of
            // writing past it.
            if (count == MaxOrderLimit + 1) {
                m_failed = true;
                return true;
            }
            pending[count++] = p;
            p = nullptr;
            if (!pc->Suffix)
                break;
        }
    }

    TState& upState = Ctx(upBranch)->One;
    if (pc->NumStats != 1) {
        const TState* p = FindSymbol(pc, upState.Symbol);
        // Frequency for the new contexts: count 9, SummFreq 40, 5 symbols gives cf 8 and s0 27,
        // and 16 <= 27 yields 1 + (40 > 27) = 2; count 30, SummFreq 40, 3 symbols gives cf 29, s0
        // 8 and 1 + 81 / 16 = 6.
        const unsigned cf = p->Freq - 1u;
        const unsigned s0 = pc->SummFreq - pc->NumStats - cf;
        // s0 is never 0 in the reference's streams (it would divide by zero);
        // 1 keeps the arithmetic defined for whatever else reaches here.
        const unsigned divisor = s0 != 0 ? 2 * s0 : 1;
        upState.Freq =
            static_cast<std::uint8_t>(1 + ((2 * cf <= s0) ? (5 * cf > s0) : ((2 * cf + 3 * s0 - 1) / divisor)));
    } else {
        upState.Freq = pc->One.Freq;
    }
    // Queued states are replayed from the end, so contexts are built from the lowest order up,
    // each the suffix of the next; an allocation failure returns false so UpdateModel restarts the
    // model.
    while (count > 0) {
        const std::uint32_t made = m_heap.AllocContext();
        if (!made)
            return false;
        TContext* c = Ctx(made);
        c->NumStats = 1;
        c->Suffix = OffsetOf(pc);
        pending[--count]->Successor = made;
        c->One = upState;
        pc = c;
    }
    // At m_orderFall 0 the placeholder itself, whose state already got the new frequency, becomes
    // a one-symbol context on top of the chain.
    if (!m_orderFall) {
        TContext* up = Ctx(upBranch);
        up->NumStats = 1;
        up->Suffix = OffsetOf(pc);
    }
    return true;
}

// After a symbol was coded: raise its frequency in the suffix, add it to
// every context it escaped from, and move to the context that follows it.
void TPpmModel::TImpl::UpdateModel()
{
    const TState fs = *m_foundState;
    TState* suffixState = nullptr;
    std::uint32_t successor = 0;
    unsigned skipCount = 0;

    // Only symbols below 31 get the suffix boost: +2 in a table up to 108, +1 in a binary context
    // up to 32; a one-place swap keeps the table roughly sorted.
    if (fs.Freq < MaxFreq / 4 && m_minContext->Suffix) {
        TContext* pc = Ctx(m_minContext->Suffix);
        if (pc->NumStats != 1) {
            suffixState = StatsOf(pc);
            if (suffixState->Symbol != fs.Symbol) {
                suffixState = FindSymbol(pc, fs.Symbol);
                if (suffixState != StatsOf(pc) && suffixState[0].Freq >= suffixState[-1].Freq) {
                    std::swap(suffixState[0], suffixState[-1]);
                    --suffixState;
                }
            }
            if (suffixState->Freq < 7 * MaxFreq / 8) {
                suffixState->Freq += 2;
                pc->SummFreq += 2;
            }
        } else {
            suffixState = &pc->One;
            suffixState->Freq += suffixState->Freq < 32;
        }
    }

    // At m_orderFall 0 AfterSymbol only gets here when the successor is still a placeholder, so
    // MakeRoot builds it and coding moves there.
    if (m_orderFall == 0) {
        if (!MakeRoot(2, nullptr))
            return RestartModel();
        m_minContext = m_medContext = Ctx(fs.Successor);
        return;
    }
    // At the top order the found symbol's successor becomes the next top
    // context. A symbol there without a successor happens only in an order-1
    // model (its top order is order 0); the reference goes on with none and
    // fails on the next symbol, so it gets a placeholder as at other orders.
    if (--m_orderFall == 0 && fs.Successor) {
        successor = fs.Successor;
        skipCount = 1;
    } else {
        // NumStats 0 marks a context not built yet; every escaped context gets it as the new
        // symbol's successor.
        successor = m_heap.AllocContext();
        if (!successor)
            return RestartModel();
        Ctx(successor)->NumStats = 0;
    }

    if (OffsetOf(m_maxContext) == 0) { // cannot happen: every successor above is real
        m_failed = true;
        return;
    }
    // A placeholder keeps the pending symbol and successor in its inline state, which MakeRoot
    // later copies as upState.
    if (!m_maxContext->NumStats) {
        m_maxContext->One.Symbol = fs.Symbol;
        m_maxContext->One.Successor = successor;
    }

    const unsigned ns = m_minContext->NumStats;
    const unsigned s0 = m_minContext->SummFreq - ns - (fs.Freq - 1u);
    // Walks each context escaped from, from m_medContext down to, but not including, m_minContext,
    // adding the symbol to each.
    for (TContext* pc = m_medContext; pc != m_minContext; pc = Ctx(pc->Suffix)) {
        unsigned ns1 = pc->NumStats;
        if (ns1 != 1) {
            // An even count means the table's units are full, e.g. 4 states fill 2 units, so it
            // grows by one unit before the new state goes in.
            if ((ns1 & 1) == 0) {
                const std::uint32_t grown = m_heap.ExpandUnits(pc->Stats, ns1 >> 1);
                if (!grown)
                    return RestartModel();
                pc->Stats = grown;
            }
            pc->SummFreq += (2 * ns1 < ns) + 2 * ((4 * ns1 <= ns) & (pc->SummFreq <= 8 * ns1));
        } else {
            // A binary context becomes a one-unit table; its count doubles below 30 or becomes
            // 120, and the escape starts at m_initEsc from EscapeBinary, plus 1 when m_minContext
            // has more than 3 symbols.
            const std::uint32_t table = m_heap.AllocUnitsRare(1);
            if (!table)
                return RestartModel();
            TState* p = States(table);
            *p = pc->One;
            pc->Stats = table;
            if (p->Freq < MaxFreq / 4 - 1)
                p->Freq += p->Freq;
            else
                p->Freq = MaxFreq - 4;
            pc->SummFreq = static_cast<std::uint16_t>(p->Freq + m_initEsc + (ns > 3));
        }
        // The new symbol's count is 1 to 7: fs.Freq 2, SummFreq 10, s0 20 give cf 64 and sf 30; 64
        // < 180, so cf = 1 + 1 + 0 = 2 and SummFreq rises by 3.
        unsigned cf = 2 * fs.Freq * (pc->SummFreq + 6u);
        const unsigned sf = s0 + pc->SummFreq;
        if (cf < 6 * sf) {
            cf = 1 + (cf > sf) + (cf >= 4 * sf);
            pc->SummFreq += 3;
        } else {
            cf = 4 + (cf >= 9 * sf) + (cf >= 12 * sf) + (cf >= 15 * sf);
            pc->SummFreq = static_cast<std::uint16_t>(pc->SummFreq + cf);
        }
        TState* p = StatsOf(pc) + ns1;
        p->Successor = successor;
        p->Symbol = fs.Symbol;
        p->Freq = static_cast<std::uint8_t>(cf);
        pc->NumStats = static_cast<std::uint16_t>(++ns1);
    }

    if (fs.Successor) {
        if (!Ctx(fs.Successor)->NumStats && !MakeRoot(skipCount, suffixState))
            return RestartModel();
        // Read through m_foundState, not fs: MakeRoot with skipCount 0 rewrites this successor.
        m_minContext = Ctx(m_foundState->Successor);
    } else {
        // A symbol with no successor gets the new placeholder, and m_orderFall rises because the
        // next context is not real yet.
        m_foundState->Successor = successor;
        ++m_orderFall;
    }
    m_medContext = m_minContext;
    m_maxContext = Ctx(successor);
}

void TPpmModel::TImpl::AfterSymbol()
{
    TContext* next = Ctx(m_foundState->Successor);
    // At the top order with a real successor the model moves on without adding the symbol
    // anywhere.
    if (!m_orderFall && next->NumStats) {
        m_minContext = m_medContext = next;
        return;
    }
    UpdateModel();
    if (m_escCount == 0)
        ClearMask();
}

// ------------------------------------------------------------ symbol coding

std::uint16_t& TPpmModel::TImpl::BinSummFor(TContext* c)
{
    const unsigned suffixStats = Ctx(c->Suffix)->NumStats;
    // Example: One.Freq 3, m_prevSuccess 1 and a suffix of 2 symbols select m_binSumm[2][3]; the
    // masks keep both indices inside the table.
    return m_binSumm[(c->One.Freq - 1) & 127][m_prevSuccess + Ns2BsIndx[(suffixStats - 1) & 255]];
}

void TPpmModel::TImpl::FoundBinary(TState& s, std::uint16_t& bs)
{
    m_foundState = &s;
    s.Freq += s.Freq < 128;
    m_subRange.LowCount = 0;
    // The symbol takes [0, bs) of the 2^14 scale, and bs grows toward it: 8000 becomes 8000 + 128
    // - 62 = 8066.
    m_subRange.HighCount = bs;
    bs = static_cast<std::uint16_t>(bs + Interval - BinMean(bs));
    m_prevSuccess = 1;
}

void TPpmModel::TImpl::EscapeBinary(TState& s, std::uint16_t& bs)
{
    // The escape takes [bs, 2^14); m_initEsc is picked from the shrunk bs and used if this context
    // later becomes a table.
    m_subRange.LowCount = bs;
    bs = static_cast<std::uint16_t>(bs - BinMean(bs));
    m_subRange.HighCount = BinScale;
    m_initEsc = ExpEscape[(bs >> 10) & 15];
    m_numMasked = 1;
    m_charMask[s.Symbol] = m_escCount;
    m_prevSuccess = 0;
    m_foundState = nullptr;
}

void TPpmModel::TImpl::Update1(TContext* c, TState* p)
{
    m_foundState = p;
    p->Freq += 4;
    c->SummFreq += 4;
    // Callers never pass the first state, so p[-1] exists; a frequency above its predecessor swaps
    // it forward one place.
    if (p[0].Freq > p[-1].Freq) {
        std::swap(p[0], p[-1]);
        m_foundState = --p;
        if (p->Freq > MaxFreq)
            Rescale(c);
    }
}

void TPpmModel::TImpl::Update2(TContext* c, TState* p)
{
    m_foundState = p;
    p->Freq += 4;
    c->SummFreq += 4;
    if (p->Freq > MaxFreq)
        Rescale(c);
    // A new mask generation starts, so symbols masked during this escape no longer count.
    ++m_escCount;
}

ppm::TSee2Context* TPpmModel::TImpl::MakeEscFreq2(TContext* c, int diff)
{
    // A 256-symbol context gets a fixed escape scale of 1 from the dummy cell; any other uses the
    // row for its unmasked count and three column bits from suffix size, low totals and masked
    // count.
    if (c->NumStats == 256) {
        m_subRange.Scale = 1;
        return &m_see2[43][0];
    }
    const int suffixStats = Ctx(c->Suffix)->NumStats;
    ppm::TSee2Context* see = &m_see2[Ns2Indx[(diff - 1) & 255]][0];
    see += (diff < suffixStats - c->NumStats) + 2 * (c->SummFreq < 11 * c->NumStats) + 4 * (m_numMasked > diff);
    m_subRange.Scale = see->Mean();
    return see;
}

void TPpmModel::TImpl::MaskAll(TContext* c, TState* last)
{
    for (TState* p = StatsOf(c); p <= last; ++p)
        m_charMask[p->Symbol] = m_escCount;
    m_numMasked = c->NumStats;
    m_foundState = nullptr;
}

void TPpmModel::TImpl::EncodeBinSymbol(TContext* c, int symbol)
{
    TState& s = c->One;
    std::uint16_t& bs = BinSummFor(c);
    if (s.Symbol == symbol)
        FoundBinary(s, bs);
    else
        EscapeBinary(s, bs);
}

void TPpmModel::TImpl::DecodeBinSymbol(TContext* c, ppm::TRangeDecoder& coder)
{
    TState& s = c->One;
    std::uint16_t& bs = BinSummFor(c);
    // The 14-bit count is split exactly as the encoder splits it: below bs is the symbol, the rest
    // is the escape.
    if (coder.CurrentShiftCount(IntBits + PeriodBits) < bs)
        FoundBinary(s, bs);
    else
        EscapeBinary(s, bs);
}

void TPpmModel::TImpl::EncodeSymbol1(TContext* c, int symbol)
{
    m_subRange.Scale = c->SummFreq;
    TState* p = StatsOf(c);
    if (p->Symbol == symbol) {
        m_subRange.HighCount = p->Freq;
        // m_prevSuccess is 1 when the first symbol holds over half the total, e.g. 30 of 50.
        m_prevSuccess = 2 * m_subRange.HighCount > m_subRange.Scale;
        m_foundState = p;
        p->Freq += 4;
        c->SummFreq += 4;
        if (p->Freq > MaxFreq)
            Rescale(c);
        m_subRange.LowCount = 0;
        return;
    }
    m_prevSuccess = 0;
    std::uint32_t lowCount = p->Freq;
    // Each missed state adds to lowCount; passing the last one codes an escape of [sum of all
    // counts, SummFreq) and masks every symbol.
    for (int i = c->NumStats - 1; (++p)->Symbol != symbol;) {
        lowCount += p->Freq;
        if (--i == 0) {
            m_subRange.LowCount = lowCount;
            m_subRange.HighCount = m_subRange.Scale;
            MaskAll(c, p);
            return;
        }
    }
    m_subRange.LowCount = lowCount;
    m_subRange.HighCount = lowCount + p->Freq;
    Update1(c, p);
}

void TPpmModel::TImpl::DecodeSymbol1(TContext* c, ppm::TRangeDecoder& coder)
{
    m_subRange.Scale = c->SummFreq;
    TState* p = StatsOf(c);
    // The decoder finds the state whose cumulative range holds count; a count at or above the sum
    // of all counts is the escape.
    const std::uint32_t count = coder.CurrentCount(m_subRange.Scale);
    std::uint32_t highCount = p->Freq;
    if (count < highCount) {
        m_subRange.HighCount = highCount;
        m_prevSuccess = 2 * highCount > m_subRange.Scale;
        m_foundState = p;
        p->Freq = static_cast<std::uint8_t>(highCount += 4);
        c->SummFreq += 4;
        if (highCount > MaxFreq)
            Rescale(c);
        m_subRange.LowCount = 0;
        return;
    }
    m_prevSuccess = 0;
    for (int i = c->NumStats - 1; (highCount += (++p)->Freq) <= count;) {
        if (--i == 0) {
            m_subRange.LowCount = highCount;
            m_subRange.HighCount = m_subRange.Scale;
            MaskAll(c, p);
            return;
        }
    }
    m_subRange.HighCount = highCount;
    m_subRange.LowCount = highCount - p->Freq;
    Update1(c, p);
}

void TPpmModel::TImpl::EncodeSymbol2(TContext* c, int symbol)
{
    // i is the number of unmasked symbols; the scale is the SEE mean plus their counts, so all of
    // them are summed even after a match.
    int i = c->NumStats - m_numMasked;
    if (i <= 0) { // more symbols masked than the context holds: not a consistent model
        m_failed = true;
        m_numMasked = c->NumStats;
        m_foundState = nullptr;
        m_subRange = TSubRange{0, 1, 1};
        return;
    }
    ppm::TSee2Context* see = MakeEscFreq2(c, i);
    TState* p = StatsOf(c) - 1;
    std::uint32_t highCount = 0;
    do {
        do {
            ++p;
        } while (m_charMask[p->Symbol] == m_escCount);
        highCount += p->Freq;
        if (p->Symbol == symbol) {
            m_subRange.HighCount = highCount;
            m_subRange.LowCount = highCount - p->Freq;
            // The scale needs the frequencies of the unmasked symbols after it too.
            for (TState* q = p; --i;) {
                do {
                    ++q;
                } while (m_charMask[q->Symbol] == m_escCount);
                highCount += q->Freq;
            }
            m_subRange.Scale += highCount;
            see->Update();
            Update2(c, p);
            return;
        }
        m_charMask[p->Symbol] = m_escCount;
    } while (--i);
    m_subRange.LowCount = highCount;
    m_subRange.Scale += highCount;
    m_subRange.HighCount = m_subRange.Scale;
    // After an escape the SEE cell is raised by the whole scale, so later estimates there grow.
    see->Summ = static_cast<std::uint16_t>(see->Summ + m_subRange.Scale);
    m_numMasked = c->NumStats;
}

void TPpmModel::TImpl::DecodeSymbol2(TContext* c, ppm::TRangeDecoder& coder)
{
    int i = c->NumStats - m_numMasked;
    if (i <= 0) { // more symbols masked than the context holds: not a consistent model
        m_failed = true;
        m_numMasked = c->NumStats;
        m_foundState = nullptr;
        m_subRange = TSubRange{0, 1, 1};
        return;
    }
    ppm::TSee2Context* see = MakeEscFreq2(c, i);
    // All unmasked states are gathered first, because the decoder needs the full scale before it
    // can read a count.
    TState* candidates[256];
    int candidateCount = 0;
    TState* p = StatsOf(c) - 1;
    std::uint32_t highCount = 0;
    do {
        do {
            ++p;
        } while (m_charMask[p->Symbol] == m_escCount);
        highCount += p->Freq;
        candidates[candidateCount++] = p;
    } while (--i && candidateCount < 256);
    m_subRange.Scale += highCount;
    const std::uint32_t count = coder.CurrentCount(m_subRange.Scale);
    if (count < highCount) {
        int k = 0;
        highCount = 0;
        while ((highCount += candidates[k]->Freq) <= count)
            ++k;
        p = candidates[k];
        m_subRange.HighCount = highCount;
        m_subRange.LowCount = highCount - p->Freq;
        see->Update();
        Update2(c, p);
        return;
    }
    m_subRange.LowCount = highCount;
    m_subRange.HighCount = m_subRange.Scale;
    for (int k = 0; k < candidateCount; ++k)
        m_charMask[candidates[k]->Symbol] = m_escCount;
    see->Summ = static_cast<std::uint16_t>(see->Summ + m_subRange.Scale);
    m_numMasked = c->NumStats;
}

// ------------------------------------------------------------- whole streams

std::size_t TPpmModel::TImpl::Encode(const std::uint8_t* input, std::size_t length, std::uint8_t* out, std::size_t room,
                                     int maxOrder)
{
    ppm::TRangeEncoder coder(out, room);
    m_maxOrder = maxOrder;
    StartModel();
    std::size_t next = 0;
    for (;;) {
        // After the last byte comes the end symbol -1, which no context holds.
        const int symbol = next < length ? input[next++] : -1;
        if (m_minContext->NumStats != 1) {
            EncodeSymbol1(m_minContext, symbol);
            coder.Encode(m_subRange);
        } else {
            EncodeBinSymbol(m_minContext, symbol);
            coder.EncodeShift(m_subRange, IntBits + PeriodBits);
        }
        // Escapes repeat down the suffix chain until a context codes the symbol; each step raises
        // m_orderFall.
        while (!m_foundState) {
            coder.Normalize();
            if (m_failed)
                return 0;
            do {
                ++m_orderFall;
                if (!m_minContext->Suffix) {
                    // Escaped past order 0: the end symbol ends the stream.
                    // A real byte can only get here in a broken model.
                    if (symbol != -1)
                        return 0;
                    // Flush emits the last coder bytes; the distance from out is the stream
                    // length, unless output ran out.
                    coder.Flush();
                    return coder.Overflowed() ? 0 : static_cast<std::size_t>(coder.Position() - out);
                }
                m_minContext = Ctx(m_minContext->Suffix);
            } while (m_minContext->NumStats == m_numMasked);
            EncodeSymbol2(m_minContext, symbol);
            coder.Encode(m_subRange);
        }
        AfterSymbol();
        coder.Normalize();
        if (coder.Overflowed() || m_failed)
            return 0;
    }
}

std::size_t TPpmModel::TImpl::Decode(const std::uint8_t* in, std::size_t length, std::uint8_t* out, std::size_t room,
                                     int maxOrder)
{
    ppm::TRangeDecoder coder(in, length);
    m_maxOrder = maxOrder;
    StartModel();
    std::size_t produced = 0;
    for (;;) {
        if (m_minContext->NumStats != 1)
            DecodeSymbol1(m_minContext, coder);
        else
            DecodeBinSymbol(m_minContext, coder);
        coder.RemoveSubRange(m_subRange);
        while (!m_foundState) {
            coder.Normalize();
            if (coder.Broken() || m_failed)
                return 0;
            do {
                ++m_orderFall;
                // Escaping past order 0 is the end symbol, so the bytes produced so far are the
                // block.
                if (!m_minContext->Suffix)
                    return produced;
                m_minContext = Ctx(m_minContext->Suffix);
            } while (m_minContext->NumStats == m_numMasked);
            DecodeSymbol2(m_minContext, coder);
            coder.RemoveSubRange(m_subRange);
        }
        // A stream producing more than room bytes returns 0 before writing past out.
        if (produced == room)
            return 0;
        out[produced++] = m_foundState->Symbol;
        AfterSymbol();
        coder.Normalize();
        if (coder.Broken() || m_failed)
            return 0;
    }
}

} // namespace dorvane
