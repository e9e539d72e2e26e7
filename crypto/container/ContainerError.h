#pragma once
// The one exception type of the container layer. The message is the English
// text callers and stored logs rely on; the kind lets a caller tell the cases
// apart without parsing it.

#include <stdexcept>
#include <string>
#include <utility>

namespace dorvane {

enum class TContainerErrorKind {
    OpenFailed,          // "Cannot open file "..."
    CreateFailed,        // "Cannot create file "..."
    WriteFailed,         // "Cannot write to file "..."
    ReadFailed,          // "Cannot read from file "..."
    InvalidHeader,       // "File "..." is not an encrypted container file or has invalid header."
    PasswordMissing,     // "Cannot decrypt file "...". Please specify password."
    PasswordWrong,       // "Cannot decrypt file "...". Invalid password."
    RecordHeaderShort,   // "Cannot read buffer header from file "..."
    RecordShort,         // "Cannot read buffer from file "..."
    Damaged,             // a sealed container fails its checks: changed, reordered or cut
    KeyDerivationFailed, // a sealed container's key could not be derived (memory, above all)
    CompressionFailed,   // "Compression error."
    DecompressionFailed, // "Decompression error."
    InvalidLength,       // "DecompressAndDecryptBuffer error: Invalid length of compressed data"
    SourceChanged,       // "File "..." changed while it was being read."
};

class EContainerError final : public std::runtime_error {
public:
    // detail: the system's word on why (for a file that could not be created
    // or written), kept apart so the message stays the format's own text.
    EContainerError(TContainerErrorKind kind, const std::string& message, std::string detail = {})
        : std::runtime_error(message), m_kind(kind), m_detail(std::move(detail))
    {
    }
    TContainerErrorKind Kind() const noexcept { return m_kind; }
    const std::string& Detail() const noexcept { return m_detail; }

private:
    TContainerErrorKind m_kind;
    std::string m_detail;
};

} // namespace dorvane
