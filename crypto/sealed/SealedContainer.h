#pragma once
// The sealed container: the second ".dvc" format, for files kept by their
// owner rather than exchanged. Unlike the compatible "EHFS" format it salts
// and stretches the password (Argon2id), authenticates everything (AES-256-GCM
// per record, the header bound to every record) and tells a cut or reordered
// file from a whole one. The byte layout is described in docs/sealed-format.md.
//
// Failures are raised as EContainerError; messages name the sealed format
// ("Sealed container \"name\" has been damaged or cut.", "Wrong password for
// sealed container \"name\".").

#include "crypto/container/FileContainer.h"
#include "platform/engine/SafeOutputFile.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace dorvane {

// Argon2id cost of a new container. The defaults are the second recommended
// setting of RFC 9106 (64 MiB, 3 passes, 4 lanes).
struct TSealParams {
    std::uint32_t memoryKiB = 64 * 1024;
    std::uint32_t passes = 3;
    std::uint32_t lanes = 4;
};

// What a reader accepts (and a writer writes): beyond these a header is
// refused before any memory is taken for the key derivation.
inline constexpr std::uint32_t kSealedMaxMemoryKiB = 2u * 1024 * 1024; // 2 GiB
inline constexpr std::uint32_t kSealedMaxPasses = 16;
inline constexpr std::uint32_t kSealedMaxLanes = 16;

// Seals source into dest with compression method 0..9. The password is UTF-8
// and must not be empty. dest appears only when complete, with the source's
// permission bits; an existing file of that name is replaced or, with
// existing = Refuse, left alone and the sealing fails. A source that changes
// while it is read fails ("File ... changed while it was being read.").
// Returns true when done, false when the progress handler cancelled (nothing
// is left behind then); throws EContainerError on failure. Blocks are coded on
// up to `threads` workers (0: one per processor) as for the compatible format.
bool SealFile(const std::string& source, const std::string& dest, std::string_view passwordUtf8,
              const ContainerProgress& progress, int method, unsigned threads = 0, const TSealParams& params = {},
              TExistingDestination existing = TExistingDestination::Replace);

// Restores a sealed container into dest. The header and the password are
// checked before any output exists; the content goes to a private temporary
// file that takes dest's name only after the final record has been verified.
// Returns true when done, false when cancelled; throws EContainerError on
// failure. In every case but success an existing dest is untouched and
// nothing else remains.
bool OpenSealedFile(const std::string& source, const std::string& dest, std::string_view passwordUtf8,
                    const ContainerProgress& progress, unsigned threads = 0);

// True for an existing regular file that starts with the sealed magic and is
// long enough for a header and one record. Throws EContainerError "Cannot
// open file ..." for an existing file that cannot be opened for reading.
bool FileIsSealedContainer(const std::string& fileName);

} // namespace dorvane
