#pragma once
// What the duplicate finder compares and which files it looks at, filled by
// the options page (or any other front end) once per run.

#include "crypto/digest/FileDigest.h"

#include <array>
#include <cstdint>

namespace dorvane {

// Which file time "Dateidatum identisch" compares, in the order of the
// drop-down list: "Änderungsdatum", "Erstellungsdatum", "Zugriffsdatum".
enum class TDuplicateDate { ddLastWrite = 0, ddCreation = 1, ddLastAccess = 2 };

struct TDuplicateOptions {
    int DigestMethod = kDigestMd5;
    bool SameFileName = false;
    bool SameFileDate = false;
    TDuplicateDate FileDate = TDuplicateDate::ddLastWrite;
    bool SameAttributes = false;
    // "Min. Dateigröße:": only files larger than MinSize are candidates.
    bool UseMinSize = true;
    std::int64_t MinSize = 0;
    // The setting "0 Byte-Dateien ignorieren"; consulted only without a minimum size.
    bool IgnoreZerofiles = true;
};

// The items of the minimum-size drop-down, in megabytes ("1 MB" ... "100 MB").
inline constexpr std::array<int, 7> kMinSizeMegabytes = {1, 2, 5, 10, 20, 50, 100};

// MinSize of the drop-down item at index: N MB - 1, so "1 MB" admits a file of
// exactly 1048576 bytes. An index outside the list gives 0.
std::int64_t MinSizeForItem(int index);

// The digest codes of the method drop-down, in its order: "CRC32 (32 Bit)",
// "MD5 (128 Bit)", "SHA-1 (160 Bit)", "SHA-256 (256 Bit)".
inline constexpr std::array<int, 4> kDigestMethodCodes = {kDigestCrc32, kDigestMd5, kDigestSha1, kDigestSha256};

// The candidate rule: with a minimum size a file must be larger than it;
// without one, empty files count only when IgnoreZerofiles is off.
bool IsDuplicateCandidate(std::int64_t size, const TDuplicateOptions& options);

} // namespace dorvane
