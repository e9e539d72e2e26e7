#include "split/engine/Splitter.h"

#include "platform/engine/FileStamp.h"
#include "platform/engine/FileSystem.h"
#include "platform/engine/Text.h"
#include "split/engine/FileCopy.h"
#include "split/engine/Joiner.h"
#include "split/engine/PartNames.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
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

// The parts one call has created, removed again when the call fails, each
// only while its name still leads to the file that was written.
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
    std::vector<std::string> Paths() const
    {
        std::vector<std::string> paths;
        for (const auto& part : m_parts)
            paths.push_back(part.first);
        return paths;
    }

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

// A fresh file under the part's name, 0600 until it is finished. An older
// file of that name is unlinked rather than truncated, so no other name of
// its data (a hard link) is changed.
TFileHandle CreatePart(const std::string& partPath, const TSplitSource& source, std::string& reason)
{
    reason = WhyNotReplaceable(partPath, source);
    if (!reason.empty())
        return TFileHandle();
    if (::unlink(partPath.c_str()) != 0 && errno != ENOENT) {
        reason = std::strerror(errno);
        return TFileHandle();
    }
    TFileHandle part(::open(partPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!part.IsOpen())
        reason = errno == EEXIST ? "the part name was taken while the part was being created" : std::strerror(errno);
    return part;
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

// The open part's descriptor as a path: the times go to the file written,
// whatever happens to its name meanwhile.
// Whatever the copy loop did, the part gets the source's times (while open),
// its permission bits (never more than the source has) and then, once
// closed, the source's attribute bits, read-only included.
bool FinishPart(const std::string& partPath, TFileHandle& part, const TSplitSource& source, const RunControl& run)
{
    const auto times = GetFileTimes(source.path);
    run.Pump();
    if (times && !SetFileTimesOfDescriptor(part.Get(), *times))
        SetFileTimes(partPath, *times);
    run.Pump();
    const bool moded = ::fchmod(part.Get(), source.st.st_mode & 0777) == 0;
    const bool closed = part.Close();
    SetFileAttributes(partPath, source.attributes);
    return moded && closed;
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
    TWrittenParts written;
    TChunkCopier copier;
    for (std::int64_t index = 0; index < count; ++index) {
        const std::string partPath = PartFileName(folder, sourceName, index + 1, count);
        std::string reason;
        TFileHandle part = CreatePart(partPath, source, reason);
        if (!part.IsOpen())
            return Fail(out, reason);
        if (const auto identity = StampOfDescriptor(part.Get()))
            written.Add(partPath, *identity);
        const std::int64_t done = index * partSize;
        reason = CopyPart(source, part.Get(), done, std::min(partSize, sourceSize - done), sourceSize, copier, run);
        const bool finished = FinishPart(partPath, part, source, run);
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
    written.Keep();
    out.parts = written.Paths();
    return true;
}

TBatchSummary SplitFiles(const std::vector<std::string>& files, const std::string& outputFolder, std::int64_t partSize,
                         const RunControl& run, const TRowHooks& hooks)
{
    TBatchSummary summary;
    summary.Total = files.size();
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
