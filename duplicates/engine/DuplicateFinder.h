#pragma once
// The duplicate search: collects the candidate files of a tree selection by
// size, then groups files of equal size whose contents are equal byte for
// byte (and, when asked, whose names, a file time and attributes agree).
//
// The groups, their order and their rows are those of the classic pairwise
// walk over the size-sorted list (each not yet grouped file V against every
// later file G of its size, placing G with V when both pass the criteria and
// hold the same bytes), reached without its quadratic parts: files of one
// size are partitioned by the criteria through hash tables and by content
// through one side-by-side read of the files (ContentClasses.h). The digest
// is the group's text; it never decides a group. Groups are keyed by size and
// content, so equal digests of different contents give different groups.
//
// The sizes are compared on worker threads while the calling thread takes
// their results in size order, places the groups and reports them, so the
// result is exactly that of a single thread.

#include "duplicates/engine/CandidateList.h"
#include "duplicates/engine/ContentDigest.h"
#include "duplicates/engine/DuplicateGroups.h"
#include "duplicates/engine/DuplicateOptions.h"
#include "platform/engine/RunControl.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dorvane {

struct TFolderListing;

struct TDuplicateEvents {
    TDuplicateGroupEvents Groups;
    std::function<void(const std::string& folder)> Scanning; // folder being collected
    std::function<void(std::size_t candidates)> Identifying; // collection done, grouping starts
    std::function<void(std::size_t found)> Found;            // file rows placed so far
    // A file that shared its size with others but could not be compared.
    std::function<void(const std::string& path, const std::string& reason)> Unreadable;
};

struct TDuplicateResult {
    std::vector<TDuplicateGroup> Groups; // top first
    std::size_t Found = 0;               // file rows in all groups
    std::size_t Candidates = 0;
    // Every regular file the collection looked at, and those of them the
    // size rule left out (smaller than the minimum, or empty and ignored).
    std::size_t FilesSeen = 0;
    std::size_t TooSmall = 0;
    // Files opened for the comparison and the bytes read from them.
    std::uint64_t FilesRead = 0;
    std::uint64_t BytesRead = 0;
    bool Cancelled = false;
};

class TDuplicateFinder final {
public:
    // makeDigest: MakeContentDigest unless given (tests force collisions with it).
    TDuplicateFinder(TDuplicateOptions options, RunControl run, TDuplicateEvents events = {},
                     TDigestFactory makeDigest = {});

    // Adds the candidates of folder (ending in '/'), and of all folders below
    // it when recursive: a folder's files before those of its subfolders.
    // Returns false when the run was cancelled meanwhile.
    bool CollectDuplicateCandidates(const std::string& folder, bool recursive, TCandidateList& list);

    // Every selection entry ("path" of a file, "path/*" of a folder) by the
    // rules of ScanTreeSelection, except that an entry that no longer exists
    // adds nothing. False when cancelled.
    bool CollectSelection(const std::vector<std::string>& selection, TCandidateList& list);

    // Groups the collected candidates.
    TDuplicateResult IdentifyDuplicates(TCandidateList& list);

    // The whole run: collection, then grouping unless cancelled meanwhile.
    TDuplicateResult FindDuplicates(const std::vector<std::string>& selection);

    // Threads that compare sizes beside the caller: 0 compares on the calling
    // thread itself. Two by default (one where the machine has one core).
    void SetWorkerThreads(unsigned count) { m_workers = count; }

private:
    struct SizeRun;
    // Adds the candidates of one folder's listing; false when cancelled.
    bool AddListing(const TFolderListing& listing, TCandidateList& list);
    struct RunResult;

    RunResult CompareSizeRun(const TCandidateList& list, const std::vector<TCandidateEntry>& entries,
                             const SizeRun& run, const std::function<bool()>& stop) const;
    std::vector<std::vector<std::size_t>> PartitionByCriteria(const TCandidateList& list,
                                                              const std::vector<TCandidateEntry>& entries,
                                                              std::vector<std::size_t> run) const;
    // Places the groups of one size run; false when cancelled meanwhile.
    // After a cancel, the finished classes of the run stopped midway are
    // placed all the same.
    bool PlaceRun(const TCandidateList& list, const std::vector<TCandidateEntry>& entries, const SizeRun& run,
                  const RunResult& result, TDuplicateGroups& groups, bool afterCancel);
    void ReportProgress(std::size_t done);

    TDuplicateOptions m_options;
    RunControl m_run;
    TDuplicateEvents m_events;
    TDigestFactory m_makeDigest;
    unsigned m_workers = 2;
    std::size_t m_progressTotal = 1;
    std::size_t m_progressDone = 0;
    std::size_t m_filesSeen = 0;
    std::size_t m_tooSmall = 0;
    std::uint64_t m_filesRead = 0;
    std::uint64_t m_bytesRead = 0;
};

} // namespace dorvane
