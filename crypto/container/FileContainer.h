#pragma once
// The encrypted file container (".dvc"): a 128-byte "EHFS" header with a
// password check block, then one buffer record per block of content.
//
//   0  "EHFS"             13 method
//   4  version 4.02f      14 extra size (int32), always 0 when written
//   8  encrypted flag     18 reserved (10 zero bytes)
//   9  check checksum     28 check block: bytes 0..99 encrypted (100 bytes)
//
// Failures are raised as EContainerError with the message texts of the
// format ("Cannot open file \"name\"", ...).

#include "platform/engine/SafeOutputFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace dorvane {

inline constexpr std::size_t kFileHeaderSize = 128;

// Called after every block with round(100 x position / size) (ties to even)
// and a cancel flag that is false on entry; setting it stops the operation
// at that block boundary.
using ContainerProgress = std::function<void(double percent, bool& cancel)>;

// Encrypts source into dest with the given method; an empty password writes
// an unencrypted container. The container is written under a temporary name
// beside dest and takes dest's name only when complete, so an existing dest
// is never left half-overwritten; with existing Refuse an existing dest is
// never replaced at all (the create fails). The container gets the source's
// permission bits. Returns true when done, false when the progress handler
// cancelled (nothing is left behind then). Throws EContainerError on failure
// (again leaving no output), also when the source changed (size,
// modification or change time) while it was read.
//
// The blocks are coded on up to `threads` worker threads (0: one per
// processor; for the PPM methods no more than a quarter of the memory holds
// models for); the file is read, the records written in order and the
// progress handler called on the calling thread, and the container is byte
// for byte the one a single thread writes. Memory stays at two blocks per
// worker. A failure is the one the first failing block in file order gives.
bool CompressAndEncryptFile(const std::string& source, const std::string& dest, std::string_view password,
                            const ContainerProgress& progress, int method, unsigned threads = 0,
                            TExistingDestination existing = TExistingDestination::Replace);

// Restores the content of the container source into dest. The header and the
// password are checked before any output exists (an extra size that reaches
// the end of the file makes the header invalid); dest appears (replacing an
// existing file, with the container's permission bits) only when every
// record was read and the container did not change while it was read. Returns true when done,
// false when cancelled; throws EContainerError on failure. In every case but
// success an existing dest is left untouched and nothing else remains.
// Records are decoded on worker threads as the writer codes blocks.
bool DecompressAndDecryptFile(const std::string& source, const std::string& dest, std::string_view password,
                              const ContainerProgress& progress, unsigned threads = 0);

// Worker threads for a container run: requested, or with 0 the processors
// this process may run on (at least 1).
unsigned ContainerThreadCount(unsigned requested);

// True for an existing file of at least 128 bytes that starts with "EHFS",
// encrypted or not: what DecompressAndDecryptFile reads. Throws as
// FileIsEncrypted does.
bool FileIsContainer(const std::string& fileName);

// True for an existing file of at least 128 bytes that starts with "EHFS"
// and a set encrypted flag (or a lone encrypted "AACS" record of that size).
// Throws EContainerError "Cannot open file ..." for an existing file that
// cannot be opened for reading.
bool FileIsEncrypted(const std::string& fileName);

} // namespace dorvane
