#pragma once
// The one exception type of the container layer. The message is the English
// text callers and stored logs rely on; the kind lets a caller tell the cases
// apart without parsing it.

#include <stdexcept>
#include <string>

namespace dorvane {

enum class TContainerErrorKind {
    OpenFailed,        // "Cannot open file "..."
    CreateFailed,      // "Cannot create file "..."
    WriteFailed,       // "Cannot write to file "..."
    ReadFailed,        // "Cannot read from file "..."
    InvalidHeader,     // "File "..." is not an encrypted container file or has invalid header."
    PasswordMissing,   // "Cannot decrypt file "...". Please specify password."
    PasswordWrong,     // "Cannot decrypt file "...". Invalid password."
    RecordHeaderShort, // "Cannot read buffer header from file "..."
    RecordShort,       // "Cannot read buffer from file "..."
    Damaged,           // a sealed container fails its checks: changed, reordered or cut
    KeyDerivationFailed, // a sealed container's key could not be derived (memory, above all)
    CompressionFailed, // "Compression error."
    DecompressionFailed, // "Decompression error."
    InvalidLength,     // "DecompressAndDecryptBuffer error: Invalid length of compressed data"
    SourceChanged,     // "File "..." changed while it was being read."
};

class EContainerError final : public std::runtime_error {
public:
    EContainerError(TContainerErrorKind kind, const std::string& message)
        : std::runtime_error(message), m_kind(kind)
    {
    }
    TContainerErrorKind Kind() const noexcept { return m_kind; }

private:
    TContainerErrorKind m_kind;
};

} // namespace dorvane
