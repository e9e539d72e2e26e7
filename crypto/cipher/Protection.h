#pragma once
// Root of the cipher framework: a coder that can be chained to a further
// coder and applied to buffers, streams, files and strings with one of five
// actions. Chains share their members through std::shared_ptr, which takes
// the place of explicit AddRef/Release reference counting.

#include "crypto/cipher/Streams.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dorvane {

inline constexpr int kDefaultStringFormat = 4196; // MIME base 64

enum TPAction : int { paEncode = 0, paDecode = 1, paScramble = 2, paCalc = 3, paWipe = 4 };

// A set of TPAction values.
class TPActions final {
public:
    constexpr TPActions() = default;
    constexpr TPActions(std::initializer_list<TPAction> actions)
    {
        for (TPAction a : actions)
            m_bits |= Bit(a);
    }
    static constexpr TPActions All() { return {paEncode, paDecode, paScramble, paCalc, paWipe}; }
    constexpr bool Contains(TPAction a) const { return (m_bits & Bit(a)) != 0; }
    constexpr bool operator==(const TPActions&) const = default;

private:
    static constexpr std::uint8_t Bit(TPAction a) { return static_cast<std::uint8_t>(1u << a); }
    std::uint8_t m_bits = 0;
};

// Chain errors.
class EProtection : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TProtection;

// Framework-wide settings, fixed at start-up before any other use.
struct TProtectionSettings {
    bool selfTestCompares = true; // SelfTest compares with the class's reference output
    bool strictKeySize = false;   // a key longer than KeySize raises instead of being cut
    // Called by CodeStream and CalcStream after each piece; absent by default.
    std::function<void(const TProtection* sender, std::int64_t current, std::int64_t maximum)> progress;
};
TProtectionSettings& ProtectionSettings();

class TProtection {
public:
    virtual ~TProtection() = default;
    TProtection& operator=(const TProtection&) = delete;

    virtual std::string_view ClassName() const = 0;
    // Complement of a CRC-16 (reflected 0xA001, started at 0x1234) of ClassName().
    std::uint16_t Identity() const;

    const std::shared_ptr<TProtection>& Protection() const { return FProtection; }
    // Chains value behind this object; raises EProtection (chain unchanged)
    // when value's own chain leads back to this object.
    void SetProtection(std::shared_ptr<TProtection> value);
    TPActions Actions() const { return FActions; }
    void SetActions(TPActions actions) { FActions = actions; }

    // Codes size bytes in place; returns size (0 for a negative size).
    std::int64_t CodeBuffer(void* buffer, std::int64_t size, TPAction action);
    // Codes dataSize bytes of source (the whole source from its start when
    // negative) in 4096-byte pieces into dest at dest's own position; for
    // paCalc dest is not written. source and dest may be one stream. Returns
    // the number of bytes coded; raises EProtection on a read or write error.
    std::int64_t CodeStream(TStream& source, TStream& dest, std::int64_t dataSize, TPAction action);
    // Codes a file into another, or in place when dest is empty or names the
    // same file. Raises EProtection when a file cannot be opened or written.
    void CodeFile(const std::string& source, const std::string& dest, TPAction action);
    // paDecode: source is codec text of format, the decoded bytes are
    // returned as they are; other actions: the coded bytes in the codec.
    std::string CodeString(std::string_view source, TPAction action, int format = kDefaultStringFormat);

protected:
    TProtection() = default;
    // Copies of running state (digest snapshots) start outside any chain.
    TProtection(const TProtection&) {}

    // Chained objects start after this one and finish before it.
    virtual void StartAction(TPAction action);
    virtual void FinishAction(TPAction action);
    // The base passes the bytes down the chain.
    virtual void ProcessChunk(std::uint8_t* buffer, std::size_t size, TPAction action);

    void ChainedProcessChunk(std::uint8_t* buffer, std::size_t size, TPAction action);

private:
    std::shared_ptr<TProtection> FProtection;
    TPActions FActions = TPActions::All();
};

// The pseudo-random overwrite of paWipe: a seed from the time of day and the
// high-resolution counter, stirred by each byte it replaces.
void FillWipeBytes(std::uint8_t* buffer, std::size_t size);

} // namespace dorvane
