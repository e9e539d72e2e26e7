#include "split/engine/Splitter.h"

#include "platform/engine/EntryKey.h"
#include "platform/engine/FileStamp.h"
#include "platform/engine/FileSystem.h"
#include "platform/engine/Text.h"
#include "split/engine/FileCopy.h"
#include "split/engine/Joiner.h"
#include "split/engine/PartNames.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <unistd.h>

namespace dorvane {

std::int64_t PartCountFor(std::int64_t size, std::int64_t partSize)
{
    if (partSize <= 0 || size <= partSize)
        return 0;
    return size / partSize + (size % partSize != 0 ? 1 : 0);
}

namespace {

const char* const kSourceChanged = "file changed while it was being split";

struct TSplitSource {
    std::string path;
    TFileHandle file;
    struct stat st {};
    TFileStamp stamp;
    std::uint32_t attributes = 0;
};

// The parts one call has put under their names, removed again when the call
// fails, each only while its name still leads to the file that was written.
class TWrittenParts final {
public:
    ~TWrittenParts()
    {
        if (m_keep)
            return;
        for (const auto& [path, identity] : m_parts) {
            const auto now = StampOf(path);
            if (now && now->SameFile(identity))
                ::unlink(path.c_str());
        }
    }
    void Add(const std::string& path, const TFileStamp& identity) { m_parts.emplace_back(path, identity); }
    void Keep() { m_keep = true; }

private:
    std::vector<std::pair<std::string, TFileStamp>> m_parts;
    bool m_keep = false;
};

// Why an entry standing at a part's name may not be replaced, or empty.
// A read-only part is kept, as a create over it would be refused; a link is
// never written through; a name that leads back to the source is never cut.
std::string WhyNotReplaceable(const std::string& partPath, const TSplitSource& source)
{
    struct stat st {};
    if (::lstat(partPath.c_str(), &st) != 0)
        return {};
    if (S_ISLNK(st.st_mode))
        return "refused: symbolic link at the output name";
    if (S_ISDIR(st.st_mode))
        return "the output name is a folder";
    if (!S_ISREG(st.st_mode))
        return "the output name is not a regular file";
    if (st.st_dev == source.st.st_dev && st.st_ino == source.st.st_ino)
        return "refused: the part name leads to the file being split";
    if ((st.st_mode & 0222) == 0)
        return "an existing part of that name is read-only";
    return {};
}

// Parts held open without a name while the split runs. Beyond this many, a
// part waits under a hidden temporary name instead, so that a split into
// thousands of parts does not run out of descriptors.
constexpr std::int64_t kMaxUnnamedParts = 64;

// One part written but not yet under its name: an open file without a name
// (a kill leaves nothing behind), or a closed one under a hidden 0600 name.
struct TPendingPart {
    std::string path; // the part's final name
    TFileHandle file; // the unnamed file, open until it is named
    std::string tempPath;
    TFileStamp identity;
    std::optional<FileTimes> timesByName; // set once named, where the descriptor refused them
};

// The parts written so far. Temporary names not yet moved are removed when
// the split fails; unnamed files vanish with their descriptors.
class TPendingParts final {
public:
    ~TPendingParts()
    {
        for (const TPendingPart& part : m_parts) {
            if (part.tempPath.empty())
                continue;
            const auto now = StampOf(part.tempPath);
            if (now && now->SameFile(part.identity))
                ::unlink(part.tempPath.c_str());
        }
    }
    std::vector<TPendingPart>& Parts() { return m_parts; }

private:
    std::vector<TPendingPart> m_parts;
};

// A fresh 0600 file in folder for part number index (from 0): unnamed while
// descriptors allow and the file system takes O_TMPFILE, else under a hidden
// temporary name.
bool CreatePendingPart(const std::string& folder, std::int64_t index, TPendingPart& part, std::string& reason)
{
    if (index < kMaxUnnamedParts) {
        part.file = TFileHandle(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (part.file.IsOpen())
            return true;
    }
    std::string name = folder + ".dorvane-part-XXXXXX";
    part.file = TFileHandle(::mkostemp(name.data(), O_CLOEXEC));
    if (!part.file.IsOpen()) {
        reason = std::strerror(errno);
        return false;
    }
    part.tempPath = name;
    return true;
}

// Puts a finished part under its name. An older file of that name is
// unlinked rather than truncated, so no other name of its data (a hard link)
// is changed; a link, folder or read-only part that appeared there meanwhile
// is refused, and a name taken in between is never replaced.
std::string NamePart(TPendingPart& part, const TSplitSource& source)
{
    if (std::string reason = WhyNotReplaceable(part.path, source); !reason.empty())
        return reason;
    if (::unlink(part.path.c_str()) != 0 && errno != ENOENT)
        return std::strerror(errno);
    const bool named = part.tempPath.empty()
                           ? ::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(part.file.Get())).c_str(), AT_FDCWD,
                                      part.path.c_str(), AT_SYMLINK_FOLLOW) == 0
                           : MoveFileNoReplace(part.tempPath, part.path);
    if (!named)
        return errno == EEXIST ? "the part name was taken while the part was being created" : std::strerror(errno);
    part.tempPath.clear();
    return {};
}

// The copy loop of one part of expected bytes; the source is read strictly
// sequentially. Empty when the part is complete, else why not.
std::string CopyPart(TSplitSource& source, int partFd, std::int64_t done, std::int64_t expected,
                     std::int64_t sourceSize, TChunkCopier& copier, const RunControl& run)
{
    std::int64_t written = 0;
    while (written < expected) {
        const TCopyStep step = copier.Step(source.file.Get(), partFd, std::min(kSplitBlockSize, expected - written));
        if (step.readError || step.shortWrite)
            return CopyStepReason(step);
        if (step.bytes == 0)
            return kSourceChanged; // the source ended early: it shrank
        written += step.bytes;
        run.Progress(done + written, sourceSize);
        run.Pump();
        if (run.Cancelled())
            return "cancelled";
    }
    return {};
}

// Whatever the copy loop did, the part gets the source's times and its
// permission bits (never more than the source has), both on the descriptor;
// the attribute bits, read-only included, follow once it has its name. A
// part under a temporary name is closed here to free its descriptor.
bool FinishPart(TPendingPart& part, const TSplitSource& source, const RunControl& run)
{
    const auto times = GetFileTimes(source.path);
    run.Pump();
    if (times && !SetFileTimesOfDescriptor(part.file.Get(), *times))
        part.timesByName = times;
    run.Pump();
    const bool moded = ::fchmod(part.file.Get(), source.st.st_mode & 0777) == 0;
    return moded && (part.tempPath.empty() || part.file.Close());
}

// A part of an earlier split of this name that this split does not rewrite
// (a number beyond its count, or another width), or empty. The join finds
// parts by name alone, so such a part would be joined with the new ones.
std::string LeftoverPartBeside(const std::string& folder, const std::string& sourceName, std::int64_t count,
                               const RunControl& run)
{
    std::vector<std::string> siblings;
    FindSiblingParts(PartFileName(folder, sourceName, 1, count), siblings, run);
    for (const std::string& sibling : siblings) {
        const auto number = PartNumberOf(FileNameOf(sibling), sourceName);
        if (number && (number->width != DigitCount(count) || number->value < 1 || number->value > count))
            return FileNameOf(sibling);
    }
    return {};
}

bool Fail(TSplitReport& report, std::string reason)
{
    report.reason = std::move(reason);
    return false;
}

} // namespace

bool SplitFile(const std::string& sourcePath, const std::string& outputFolder, std::int64_t partSize,
               const RunControl& run, TSplitReport* report)
{
    TSplitReport local;
    TSplitReport& out = report != nullptr ? *report : local;
    out = {};
    if (partSize <= 0)
        return Fail(out, "the part size is not above 0");
    TSplitSource source;
    source.path = sourcePath;
    source.file = OpenRegularFileForReading(sourcePath, &out.reason);
    if (!source.file.IsOpen())
        return false;
    const auto stamp = StampOfDescriptor(source.file.Get());
    if (::fstat(source.file.Get(), &source.st) != 0 || !stamp)
        return Fail(out, std::strerror(errno));
    source.stamp = *stamp;
    source.attributes = GetFileAttributes(sourcePath).value_or(0) & ~kAttrDirectory;
    const std::int64_t sourceSize = source.st.st_size;
    run.Pump();

    const std::int64_t count = PartCountFor(sourceSize, partSize);
    if (count == 0)
        return Fail(out, "not larger than one part (" + std::to_string(partSize) + " bytes); not split");
    const std::string folder = WithTrailingSeparator(outputFolder);
    if (!FolderExists(folder) && !CreateFolderWithParents(folder))
        return Fail(out, "cannot create the output folder: " + std::string(std::strerror(errno)));

    const std::string sourceName = FileNameOf(sourcePath);
    if (const std::string leftover = LeftoverPartBeside(folder, sourceName, count, run); !leftover.empty())
        return Fail(out, "refused: the older part \"" + leftover +
                             "\" of that name would stay beside the new parts and be joined with them");
    // Every name is checked before a byte is written; each is checked again
    // when the part gets it.
    for (std::int64_t number = 1; number <= count; ++number) {
        if (std::string reason = WhyNotReplaceable(PartFileName(folder, sourceName, number, count), source);
            !reason.empty())
            return Fail(out, reason);
    }
    TPendingParts pending;
    TChunkCopier copier;
    for (std::int64_t index = 0; index < count; ++index) {
        TPendingPart& part = pending.Parts().emplace_back();
        part.path = PartFileName(folder, sourceName, index + 1, count);
        std::string reason;
        if (!CreatePendingPart(folder, index, part, reason))
            return Fail(out, reason);
        part.identity = StampOfDescriptor(part.file.Get()).value_or(TFileStamp{});
        const std::int64_t done = index * partSize;
        reason =
            CopyPart(source, part.file.Get(), done, std::min(partSize, sourceSize - done), sourceSize, copier, run);
        const bool finished = FinishPart(part, source, run);
        if (!reason.empty())
            return Fail(out, reason);
        if (!finished)
            return Fail(out, "the part could not be completed: " + std::string(std::strerror(errno)));
        run.Pump();
    }
    // Bytes added at the end or changed in place while the parts were cut
    // would be missing from them or mix two versions of the file.
    const auto after = StampOfDescriptor(source.file.Get());
    if (!after || !after->SameFileUnchanged(source.stamp))
        return Fail(out, kSourceChanged);

    // Only complete parts get names: the last first and part 1 at the very
    // end, after an older part 1 is gone, so that whatever an interruption
    // leaves lacks part 1 and is never joined.
    TWrittenParts written;
    const std::string& firstPath = pending.Parts().front().path;
    if (std::string reason = WhyNotReplaceable(firstPath, source); !reason.empty())
        return Fail(out, reason);
    if (::unlink(firstPath.c_str()) != 0 && errno != ENOENT)
        return Fail(out, std::strerror(errno));
    for (auto part = pending.Parts().rbegin(); part != pending.Parts().rend(); ++part) {
        if (std::string reason = NamePart(*part, source); !reason.empty())
            return Fail(out, reason);
        written.Add(part->path, part->identity);
        const bool closed = !part->file.IsOpen() || part->file.Close();
        if (part->timesByName)
            SetFileTimes(part->path, *part->timesByName);
        SetFileAttributes(part->path, source.attributes);
        if (!closed)
            return Fail(out, "the part could not be completed: " + std::string(std::strerror(errno)));
    }
    written.Keep();
    out.parts.clear();
    for (const TPendingPart& part : pending.Parts())
        out.parts.push_back(part.path);
    return true;
}

TBatchSummary SplitFiles(const std::vector<std::string>& files, const std::string& outputFolder, std::int64_t partSize,
                         const RunControl& run, const TRowHooks& hooks)
{
    TBatchSummary summary;
    const std::vector<bool> repeated = RepeatedEntries(files);
    summary.Total = static_cast<std::size_t>(std::count(repeated.begin(), repeated.end(), false));
    // Names already split in this run, by their letters folded, as the
    // joiner's pattern matches parts regardless of letter case.
    std::multimap<std::string, std::string> splitNames;
    const auto takenInRun = [&splitNames](const std::string& name) {
        const auto [first, last] = splitNames.equal_range(AsciiLower(name));
        for (auto it = first; it != last; ++it) {
            const bool wildcards = it->second.find_first_of("*?") != std::string::npos;
            if (wildcards ? it->second == name : MatchesMask(name, it->second))
                return true;
        }
        return false;
    };
    for (std::size_t i = 0; i < files.size() && !run.Cancelled(); ++i) {
        if (repeated[i]) {
            hooks.After(i, true, kListedEarlier);
            continue;
        }
        hooks.Before(i);
        const std::string name = FileNameOf(files[i]);
        TSplitReport report;
        bool split = false;
        if (takenInRun(name)) {
            report.reason = "refused: a file of the same name was split into this folder earlier in this run";
        } else {
            split = SplitFile(files[i], outputFolder, partSize, run, &report);
        }
        if (split) {
            ++summary.Successes;
            splitNames.emplace(AsciiLower(name), name);
        }
        hooks.After(i, split, report.reason);
        run.Pump();
    }
    summary.Cancelled = run.Cancelled();
    return summary;
}

} // namespace dorvane
