#pragma once
// The duplicate search: collects the candidate files of a tree selection by
// size, then groups files of equal size whose digests (and, when asked, names,
// a file time and attributes) agree.
//
// The groups, their order and their rows are those of the classic pairwise
// walk over the size-sorted list (each not yet grouped file V against every
// later file G of its size), but reached without its quadratic parts: files
// of one size are partitioned by the criteria and by digest through hash
// tables, every file is digested at most once, and a group is found by its
// digest through an index.
//
// With a cryptographic digest, files whose first bytes differ from those of
// every other file of their class are never digested at all (see
// ContentPrefix.h). That leaves out no group the walk would form, except
// where two different contents share a digest, which the walk would wrongly
// report as duplicates. CRC-32 collides often enough that it always gets the
// full walk's answer, collisions included.

#include "duplicates/engine/CandidateList.h"
#include "duplicates/engine/DuplicateGroups.h"
#include "duplicates/engine/DuplicateOptions.h"
#include "platform/engine/RunControl.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dorvane {

// FileDigest by default; tests may count or fail digests.
using TDigestFunction = std::function<std::optional<std::string>(int method, const std::string& path)>;

struct TDuplicateEvents {
    TDuplicateGroupEvents Groups;
    std::function<void(const std::string& folder)> Scanning; // folder being collected
    std::function<void(std::size_t candidates)> Identifying; // collection done, grouping starts
    std::function<void(std::size_t found)> Found;            // file rows placed so far
};

struct TDuplicateResult {
    std::vector<TDuplicateGroup> Groups; // top first
    std::size_t Found = 0;               // file rows in all groups
    std::size_t Candidates = 0;
    bool Cancelled = false;
};

class TDuplicateFinder final {
public:
    TDuplicateFinder(TDuplicateOptions options, RunControl run, TDuplicateEvents events = {},
                     TDigestFunction digest = {});

    // Adds the candidates of folder (ending in '/'), and of all folders below
    // it when recursive: a folder's files before those of its subfolders.
    // Returns false when the run was cancelled meanwhile.
    bool CollectDuplicateCandidates(const std::string& folder, bool recursive, TCandidateList& list);

    // Every selection entry ("path" of a file, "path/*" of a folder) by the
    // rules of ScanTreeSelection. False when cancelled.
    bool CollectSelection(const std::vector<std::string>& selection, TCandidateList& list);

    // Groups the collected candidates.
    TDuplicateResult IdentifyDuplicates(TCandidateList& list);

    // The whole run: collection, then grouping unless cancelled meanwhile.
    TDuplicateResult FindDuplicates(const std::vector<std::string>& selection);

    // On by default for the real MD5, SHA-1 and SHA-256 digests; off for
    // CRC-32 and for a digest function given to the constructor.
    void SetContentPrefixFilter(bool on) { m_prefixFilter = on; }

private:
    using Members = std::vector<std::size_t>;

    // Files [begin, end) of the sorted list share one size.
    void IdentifySizeRun(std::vector<TCandidateEntry>& entries, std::size_t begin, std::size_t end,
                         TDuplicateGroups& groups);
    std::vector<Members> PartitionByCriteria(const std::vector<TCandidateEntry>& entries, Members run) const;
    bool DigestMembers(std::vector<TCandidateEntry>& entries, const std::vector<Members>& classes,
                       std::vector<bool>& digested, std::size_t progressBase);
    void ReportProgress(std::size_t done);

    TDuplicateOptions m_options;
    RunControl m_run;
    TDuplicateEvents m_events;
    TDigestFunction m_digest;
    std::size_t m_progressTotal = 1;
    std::size_t m_progressDone = 0;
    bool m_prefixFilter = false;
};

} // namespace dorvane
