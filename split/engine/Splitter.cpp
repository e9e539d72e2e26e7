#include "split/engine/Splitter.h"

#include "platform/engine/FileSystem.h"
#include "split/engine/FileCopy.h"
#include "split/engine/PartNames.h"

namespace dorvane {

std::int64_t PartCountFor(std::int64_t size, std::int64_t partSize)
{
    if (partSize <= 0 || size <= partSize)
        return 0;
    return size / partSize + (size % partSize != 0 ? 1 : 0);
}

namespace {

enum class TPartOutcome { Complete, Failed };

struct TSplitSource {
    std::string path;
    TFileHandle file;
    struct stat st{};
    std::uint32_t attributes = 0;
};

// Opens a part for writing. An existing part that is read-only is not
// replaced (the file systems would let the owner or root do it, the tool does
// not), and a name that leads back to the source itself is never truncated.
TFileHandle CreatePart(const std::string& partPath, const TSplitSource& source)
{
    if (const auto attrs = GetFileAttributes(partPath)) {
        if (*attrs & (kAttrReadOnly | kAttrDirectory))
            return TFileHandle();
        if (IsSameFile(partPath, source.st))
            return TFileHandle();
    }
    TFileHandle part = CreateFileForWriting(partPath);
    if (part.IsOpen())
        ClearAttributes(partPath);
    return part;
}

// The copy loop of one part; the source is read strictly sequentially.
TPartOutcome CopyPart(TSplitSource& source, int partFd, std::int64_t index, std::int64_t partSize,
                      std::int64_t sourceSize, TChunkCopier& copier, const RunControl& run)
{
    std::int64_t written = 0;
    for (;;) {
        const std::int64_t chunk = written + kSplitBlockSize > partSize ? partSize - written : kSplitBlockSize;
        const TCopyStep step = copier.Step(source.file.Get(), partFd, chunk);
        if (step.readError || step.shortWrite)
            return TPartOutcome::Failed;
        written += step.bytes;
        run.Progress(index * partSize + written, sourceSize);
        run.Pump();
        if (run.Cancelled())
            return TPartOutcome::Failed;
        if (step.bytes == 0)
            return TPartOutcome::Complete;
    }
}

// Whatever the copy loop did, the part gets the source's times (while open)
// and then, once closed, the source's attribute bits, read-only included.
bool FinishPart(const std::string& partPath, TFileHandle& part, const TSplitSource& source, const RunControl& run)
{
    const auto times = GetFileTimes(source.path);
    run.Pump();
    if (times)
        SetFileTimes(partPath, *times);
    run.Pump();
    const bool closed = part.Close();
    SetFileAttributes(partPath, source.attributes);
    return closed;
}

} // namespace

bool SplitFile(const std::string& sourcePath, const std::string& outputFolder, std::int64_t partSize,
               const RunControl& run)
{
    TSplitSource source{sourcePath, OpenRegularFileForReading(sourcePath)};
    if (!source.file.IsOpen() || ::fstat(source.file.Get(), &source.st) != 0)
        return false;
    source.attributes = GetFileAttributes(sourcePath).value_or(0) & ~kAttrDirectory;
    const std::int64_t sourceSize = source.st.st_size;
    run.Pump();

    const std::int64_t count = PartCountFor(sourceSize, partSize);
    if (count == 0)
        return false;
    const std::string folder = WithTrailingSeparator(outputFolder);
    if (!FolderExists(folder) && !CreateFolderWithParents(folder))
        return false;

    const std::string sourceName = FileNameOf(sourcePath);
    TChunkCopier copier;
    for (std::int64_t index = 0; index < count; ++index) {
        const std::string partPath = PartFileName(folder, sourceName, index + 1, count);
        TFileHandle part = CreatePart(partPath, source);
        if (!part.IsOpen())
            return false;
        const TPartOutcome outcome = CopyPart(source, part.Get(), index, partSize, sourceSize, copier, run);
        const bool closed = FinishPart(partPath, part, source, run);
        if (outcome == TPartOutcome::Failed || !closed)
            return false;
        run.Pump();
    }
    return true;
}

} // namespace dorvane
