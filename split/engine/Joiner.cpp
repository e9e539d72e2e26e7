#include "split/engine/Joiner.h"

#include "platform/engine/FileSystem.h"
#include "split/engine/FileCopy.h"
#include "split/engine/PartNames.h"

#include <algorithm>
#include <optional>

namespace dorvane {

std::int64_t FindSiblingParts(const std::string& partPath, std::vector<std::string>& parts, const RunControl& run)
{
    const std::string folder = ParentFolder(partPath);
    const std::string pattern = SourceNameOfPart(partPath) + ".*" + std::string(kPartExtension);
    run.Pump();
    std::int64_t added = 0;
    for (const DirEntry& entry : ListDirectory(folder, pattern, ListWhat::FilesOnly)) {
        const std::string full = folder + entry.name;
        parts.insert(std::upper_bound(parts.begin(), parts.end(), full,
                                      [](const std::string& a, const std::string& b) { return ListingOrderLess(a, b); }),
                     full);
        run.Pump();
        ++added;
    }
    return added;
}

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

namespace {

// What the output takes over from the last part opened.
struct TPartMetadata {
    std::uint32_t attributes = 0;
    std::optional<FileTimes> times;
};

bool OutputIsOneOfParts(const std::string& outputPath, const std::vector<std::string>& parts)
{
    struct stat out{};
    if (::stat(outputPath.c_str(), &out) != 0)
        return false;
    return std::any_of(parts.begin(), parts.end(), [&](const std::string& part) { return IsSameFile(part, out); });
}

std::int64_t TotalSize(const std::vector<std::string>& parts)
{
    std::int64_t total = 0;
    for (const std::string& part : parts)
        total += std::max<std::int64_t>(FileSize(part).value_or(0), 0);
    return total;
}

// Copies one part to the end of the output; false on an open or read error,
// a short write or a cancel.
bool AppendPart(const std::string& partPath, int outFd, std::int64_t& written, std::int64_t total,
                std::optional<TPartMetadata>& metadata, const RunControl& run)
{
    TFileHandle part = OpenRegularFileForReading(partPath);
    if (!part.IsOpen())
        return false;
    metadata = TPartMetadata{GetFileAttributes(partPath).value_or(0) & ~kAttrDirectory, GetFileTimes(partPath)};
    run.Pump();
    TChunkCopier copier;
    for (;;) {
        const TCopyStep step = copier.Step(part.Get(), outFd, kSplitBlockSize);
        if (step.readError || step.shortWrite)
            return false;
        written += step.bytes;
        run.Progress(written, total);
        run.Pump();
        if (run.Cancelled())
            return false;
        if (step.bytes == 0)
            break;
    }
    run.Pump();
    return true;
}

} // namespace

bool JoinParts(const std::string& partPath, const std::string& outputFolder, const RunControl& run)
{
    std::vector<std::string> parts;
    FindSiblingParts(partPath, parts, run);
    const std::string sourceName = SourceNameOfPart(partPath);
    if (sourceName.empty() || SelectPartSet(sourceName, parts) != TPartSetProblem::None)
        return false;

    const std::string folder = WithTrailingSeparator(outputFolder);
    if (!FolderExists(folder) && !CreateFolderWithParents(folder))
        return false;
    const std::string outputPath = folder + sourceName;
    if (OutputIsOneOfParts(outputPath, parts))
        return false;
    if (const auto attrs = GetFileAttributes(outputPath)) {
        if (*attrs & kAttrDirectory)
            return false;
        ClearAttributes(outputPath);
    }
    TFileHandle output = CreateFileForWriting(outputPath);
    if (!output.IsOpen())
        return false;

    const std::int64_t total = TotalSize(parts);
    std::int64_t written = 0;
    std::optional<TPartMetadata> metadata;
    bool complete = true;
    for (const std::string& part : parts) {
        if (!AppendPart(part, output.Get(), written, total, metadata, run)) {
            complete = false;
            break;
        }
    }

    if (metadata && metadata->times)
        SetFileTimes(outputPath, *metadata->times);
    run.Pump();
    const bool closed = output.Close();
    if (metadata)
        SetFileAttributes(outputPath, metadata->attributes);
    return complete && closed;
}

} // namespace dorvane
