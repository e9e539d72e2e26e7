/*
 * Joins the parts of a split file back into one file. Sibling parts are listed by name pattern,
 * the set is kept only if its numbers run 1..n at one width, and every size but the last must
 * match the first. The parts are then appended in number order, through a copier per part, to a
 * safe output file that takes the output name only on Commit. The last part's times and attributes
 * go onto the result. JoinPartSets repeats this per row, joining each set once and refusing a
 * second set that would write the same output name.
 */
#include "split/engine/Joiner.h"

#include "platform/engine/FileSystem.h"
#include "split/engine/FileCopy.h"
#include "split/engine/PartNames.h"

#include "platform/engine/SafeOutputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <sys/stat.h>

namespace dorvane {

// Each listed file is inserted at its ListingOrderLess position, so parts stays in listing order.
// The return value counts the files added, not the final size.
std::int64_t FindSiblingParts(const std::string& partPath, std::vector<std::string>& parts, const RunControl& run)
{
    const std::string folder = ParentFolder(partPath);
    const std::string pattern = SourceNameOfPart(partPath) + ".*" + std::string(kPartExtension);
    run.Pump();
    std::int64_t added = 0;
    for (const DirEntry& entry : ListDirectory(folder, pattern, ListWhat::FilesOnly)) {
        const std::string full = folder + entry.name;
        parts.insert(
            std::upper_bound(parts.begin(), parts.end(), full,
                             [](const std::string& a, const std::string& b) { return ListingOrderLess(a, b); }),
            full);
        run.Pump();
        ++added;
    }
    return added;
}

// Files whose names do not parse as parts of sourceName are dropped. On failure, parts is left as
// it was; on success, it holds only the numbered parts, in number order.
TPartSetProblem SelectPartSet(const std::string& sourceName, std::vector<std::string>& parts)
{
    std::vector<std::pair<TPartNumber, std::string>> numbered;
    for (const std::string& path : parts)
        if (const auto number = PartNumberOf(FileNameOf(path), sourceName))
            numbered.emplace_back(*number, path);
    if (numbered.size() < 2)
        return TPartSetProblem::TooFewParts;

    const auto count = static_cast<std::int64_t>(numbered.size());
    const int width = DigitCount(count);
    std::vector<bool> seen(numbered.size(), false);
    for (const auto& [number, path] : numbered) {
        // The range check comes first, so seen is indexed only with 0..count-1; seen catches a
        // repeated number.
        if (number.width != width || number.value < 1 || number.value > count || seen[number.value - 1])
            return TPartSetProblem::NumberingBroken;
        seen[number.value - 1] = true;
    }
    // All numbers 1..n of one width: name order is number order, but sort by
    // number anyway so the order never depends on how the names collate.
    std::sort(numbered.begin(), numbered.end(),
              [](const auto& a, const auto& b) { return a.first.value < b.first.value; });
    parts.clear();
    for (auto& entry : numbered)
        parts.push_back(std::move(entry.second));
    return TPartSetProblem::None;
}

// The first size sets the part size; every middle part must equal it, and the last must be
// 1..partSize. For example, {100, 100, 40} fits, {100, 100, 0} does not, and with two parts only
// the last is checked: {100, 150} fails.
TPartSetProblem CheckPartSizes(const std::vector<std::int64_t>& sizes)
{
    if (sizes.size() < 2)
        return TPartSetProblem::TooFewParts;
    const std::int64_t partSize = sizes.front();
    for (std::size_t i = 1; i + 1 < sizes.size(); ++i)
        if (sizes[i] != partSize)
            return TPartSetProblem::SizesDoNotFit;
    const std::int64_t last = sizes.back();
    return last > 0 && last <= partSize ? TPartSetProblem::None : TPartSetProblem::SizesDoNotFit;
}

std::string PartSetProblemText(TPartSetProblem problem)
{
    switch (problem) {
    case TPartSetProblem::TooFewParts:
        return "fewer than two parts found";
    case TPartSetProblem::NumberingBroken:
        return "the part numbers have a gap, a repeat or mixed widths";
    case TPartSetProblem::SizesDoNotFit:
        return "the part sizes cannot come from one split (every part but the last must have the same size, "
               "the last must not be empty or larger)";
    case TPartSetProblem::None:
        break;
    }
    // None has no text.
    return {};
}

namespace {

// What the output takes over from the parts.
struct TPartMetadata {
    std::uint32_t attributes = 0;
    std::optional<FileTimes> times;
};

// Compares device and inode, so a hard link or another spelling of a part's path is caught. An
// output that does not exist yet returns false.
bool OutputIsOneOfParts(const std::string& outputPath, const std::vector<std::string>& parts)
{
    struct stat out {};
    if (::stat(outputPath.c_str(), &out) != 0)
        return false;
    return std::any_of(parts.begin(), parts.end(), [&](const std::string& part) { return IsSameFile(part, out); });
}

// Copies one part of expected bytes to the end of the output. Empty when it
// was copied whole, else why not (open or read error, full disk, a part that
// changed its size, cancel).
std::string AppendPart(const std::string& partPath, std::int64_t expected, int outFd, std::int64_t& written,
                       std::int64_t total, TPartMetadata& metadata, const RunControl& run)
{
    std::string reason;
    TFileHandle part = OpenRegularFileForReading(partPath, &reason);
    if (!part.IsOpen())
        return reason;
    // Overwritten for every part, so after the loop it holds the last part's attributes and times;
    // the directory flag is cleared.
    metadata = TPartMetadata{GetFileAttributes(partPath).value_or(0) & ~kAttrDirectory, GetFileTimes(partPath)};
    run.Pump();
    TChunkCopier copier;
    std::int64_t copied = 0;
    for (;;) {
        // One byte beyond the expected size tells a part that grew.
        const TCopyStep step = copier.Step(part.Get(), outFd, std::min(kSplitBlockSize, expected + 1 - copied));
        if (step.readError || step.shortWrite)
            return CopyStepReason(step);
        copied += step.bytes;
        if (copied > expected)
            return "a part changed while it was being joined";
        // Counted only after the growth check; written runs across all parts, so progress covers
        // the whole join.
        written += step.bytes;
        run.Progress(written, total);
        run.Pump();
        // Checked after every step, including the final empty one, so a cancel at the very end
        // still fails the part.
        if (run.Cancelled())
            return "cancelled";
        if (step.bytes == 0)
            break;
    }
    // A part that shrank reaches end of input early and ends here.
    if (copied != expected)
        return "a part changed while it was being joined";
    run.Pump();
    return {};
}

// An existing output of the name loses its read-only attribute so it can be
// replaced, and gets it back when the join does not replace it after all.
class TReadOnlyOutputLift final {
public:
    explicit TReadOnlyOutputLift(const std::string& path) : m_path(path)
    {
        struct stat st {};
        // lstat, so a symbolic link or non-regular entry under the output name is left as it is.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return;
        const auto attributes = GetFileAttributes(path);
        // The old attributes are remembered only if clearing read-only succeeded, so the
        // destructor restores only what this constructor changed.
        if (attributes && (*attributes & kAttrReadOnly) != 0 && SetFileAttributes(path, *attributes & ~kAttrReadOnly))
            m_restore = *attributes;
    }
    ~TReadOnlyOutputLift()
    {
        // Restores the old read-only attribute unless Replaced was called after a successful
        // commit.
        if (m_restore && !m_replaced)
            SetFileAttributes(m_path, *m_restore);
    }
    TReadOnlyOutputLift(const TReadOnlyOutputLift&) = delete;
    TReadOnlyOutputLift& operator=(const TReadOnlyOutputLift&) = delete;
    void Replaced() { m_replaced = true; }

private:
    std::string m_path;
    std::optional<std::uint32_t> m_restore;
    bool m_replaced = false;
};

bool Fail(std::string* reason, std::string why)
{
    if (reason != nullptr)
        *reason = std::move(why);
    return false;
}

} // namespace

bool JoinParts(const std::string& partPath, const std::string& outputFolder, const RunControl& run, std::string* reason)
{
    // Cleared first, so a successful join leaves reason empty.
    if (reason != nullptr)
        reason->clear();
    struct stat named {};
    if (::lstat(partPath.c_str(), &named) != 0)
        return Fail(reason, std::strerror(errno));
    std::vector<std::string> parts;
    // parts starts empty, so it holds only what the listing found; the count returned is not
    // needed.
    FindSiblingParts(partPath, parts, run);
    const std::string sourceName = SourceNameOfPart(partPath);
    if (sourceName.empty())
        return Fail(reason, "not the name of a part file");
    if (const TPartSetProblem problem = SelectPartSet(sourceName, parts); problem != TPartSetProblem::None)
        return Fail(reason, PartSetProblemText(problem));

    std::vector<std::int64_t> sizes;
    for (const std::string& part : parts) {
        const auto size = FileSize(part);
        if (!size)
            return Fail(reason, std::strerror(errno));
        sizes.push_back(*size);
    }
    if (const TPartSetProblem problem = CheckPartSizes(sizes); problem != TPartSetProblem::None)
        return Fail(reason, PartSetProblemText(problem));
    // The first part's mode bits limit the output's permissions below.
    struct stat first {};
    if (::stat(parts.front().c_str(), &first) != 0)
        return Fail(reason, std::strerror(errno));

    const std::string folder = WithTrailingSeparator(outputFolder);
    if (!FolderExists(folder) && !CreateFolderWithParents(folder))
        return Fail(reason, "cannot create the output folder: " + std::string(std::strerror(errno)));
    const std::string outputPath = folder + sourceName;
    if (OutputIsOneOfParts(outputPath, parts))
        return Fail(reason, "refused: the joined file would replace one of its parts");

    // Declared before output, so output is destroyed first and its temporary file is gone before
    // the attribute is restored.
    TReadOnlyOutputLift lift(outputPath);
    TSafeOutputFile output;
    TSafeOutputOptions options;
    // Masking with 0777 drops the setuid, setgid and sticky bits.
    options.mode = first.st_mode & 0777; // never more than the parts allow
    if (!output.Create(outputPath, options))
        return Fail(reason, output.Error());

    // The sum of the part sizes, used only as the progress total.
    std::int64_t total = 0;
    for (const std::int64_t size : sizes)
        total += size;
    std::int64_t written = 0;
    TPartMetadata metadata;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string why = AppendPart(parts[i], sizes[i], output.Descriptor(), written, total, metadata, run);
        if (!why.empty())
            return Fail(reason, std::move(why)); // the temporary file goes; an existing output stays
    }

    // The times go onto the finished content before it takes the name.
    if (metadata.times)
        SetFileTimesOfDescriptor(output.Descriptor(), *metadata.times);
    run.Pump();
    if (!output.Commit())
        return Fail(reason, output.Error());
    // Marked only after Commit, so a failed join gets the old file's read-only attribute back.
    lift.Replaced();
    // The last part's attributes, set on the committed name.
    SetFileAttributes(outputPath, metadata.attributes);
    return true;
}

// Total counts every row, even rows skipped by a cancel. Rows not reached because of a cancel get
// no hooks. Each started row gets Before and After.
TBatchSummary JoinPartSets(const std::vector<std::string>& partPaths, const std::string& outputFolder,
                           const RunControl& run, const TRowHooks& hooks)
{
    TBatchSummary summary;
    summary.Total = partPaths.size();
    std::set<std::string> joinedSets; // part folder + source name
    std::set<std::string> outputs;    // output names written in this run
    const std::string folder = WithTrailingSeparator(outputFolder);
    for (std::size_t i = 0; i < partPaths.size() && !run.Cancelled(); ++i) {
        hooks.Before(i);
        const std::string& part = partPaths[i];
        const std::string sourceName = SourceNameOfPart(part);
        std::string reason;
        bool joined = false;
        // Keyed by part folder plus source name, so several rows naming parts of one set join it
        // once; the later rows count as successes without any writing.
        if (joinedSets.count(ParentFolder(part) + sourceName) != 0) {
            joined = true; // the same set, named by another of its parts
        } else if (outputs.count(folder + sourceName) != 0) {
            // A set from another folder with the same source name would overwrite an output
            // already joined in this run.
            reason = "refused: another set of parts was joined to the same output name earlier in this run";
        } else if (JoinParts(part, folder, run, &reason)) {
            joined = true;
            joinedSets.insert(ParentFolder(part) + sourceName);
            outputs.insert(folder + sourceName);
        }
        if (joined)
            ++summary.Successes;
        hooks.After(i, joined, reason);
        run.Pump();
    }
    // Read after the loop, so a cancel during the last row is also reported.
    summary.Cancelled = run.Cancelled();
    return summary;
}

} // namespace dorvane
