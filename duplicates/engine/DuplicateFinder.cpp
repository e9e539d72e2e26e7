#include "duplicates/engine/DuplicateFinder.h"

#include "duplicates/engine/ContentPrefix.h"
#include "platform/engine/FileSystem.h"
#include "search/engine/ScanTreeSelection.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace dorvane {

namespace {

using Members = std::vector<std::size_t>;

struct TimeAndAttributes {
    FileTime Time = 0;
    std::uint32_t Attributes = 0;
    bool operator==(const TimeAndAttributes&) const = default;
};

struct TimeAndAttributesHash {
    std::size_t operator()(const TimeAndAttributes& key) const noexcept
    {
        return std::hash<std::int64_t>()(key.Time) ^ (std::hash<std::uint32_t>()(key.Attributes) * 0x9E3779B97F4A7C15ULL);
    }
};

// Splits every class by a key; a member without a key (nullopt) drops out.
// Only classes of two or more members can hold a pair, so only those are
// kept. Members stay in list order within a class and classes are ordered by
// their first member, the order in which the pairwise walk meets them.
template <class Key, class Hash = std::hash<Key>, class KeyOf>
std::vector<Members> PartitionBy(const std::vector<Members>& classes, KeyOf keyOf)
{
    std::vector<Members> result;
    for (const Members& members : classes) {
        std::unordered_map<Key, Members, Hash> byKey;
        for (const std::size_t id : members)
            if (std::optional<Key> key = keyOf(id))
                byKey[std::move(*key)].push_back(id);
        for (auto& [key, part] : byKey)
            if (part.size() >= 2)
                result.push_back(std::move(part));
    }
    std::sort(result.begin(), result.end(), [](const Members& a, const Members& b) { return a.front() < b.front(); });
    return result;
}

FileTime ChosenTime(const FileTimes& times, TDuplicateDate which)
{
    switch (which) {
    case TDuplicateDate::ddCreation:
        return times.creation;
    case TDuplicateDate::ddLastAccess:
        return times.lastAccess;
    case TDuplicateDate::ddLastWrite:
        break;
    }
    return times.lastWrite;
}

} // namespace

TDuplicateFinder::TDuplicateFinder(TDuplicateOptions options, RunControl run, TDuplicateEvents events,
                                   TDigestFunction digest)
    : m_options(options), m_run(std::move(run)), m_events(std::move(events)),
      m_digest(digest ? std::move(digest) : TDigestFunction(&FileDigest)),
      m_prefixFilter(!digest && options.DigestMethod != kDigestCrc32)
{
}

bool TDuplicateFinder::CollectDuplicateCandidates(const std::string& folder, bool recursive, TCandidateList& list)
{
    if (m_events.Scanning)
        m_events.Scanning(folder);
    m_run.Pump();

    for (const DirEntry& entry : ListDirectory(folder, "*", ListWhat::FilesOnly)) {
        std::string path = folder + entry.name;
        const std::optional<TCandidateStat> stat = StatCandidate(path);
        if (stat && IsDuplicateCandidate(stat->Size, m_options) && list.Add(stat->Size, std::move(path), stat->Identity))
            m_run.Pump();
        if (m_run.Cancelled())
            return false;
    }
    if (!recursive)
        return true;
    for (const DirEntry& entry : ListDirectory(folder, "*", ListWhat::FoldersOnly)) {
        if (m_run.Cancelled())
            return false;
        if (!CollectDuplicateCandidates(folder + entry.name + "/", true, list))
            return false;
    }
    return !m_run.Cancelled();
}

bool TDuplicateFinder::CollectSelection(const std::vector<std::string>& selection, TCandidateList& list)
{
    ScanTreeSelection(
        selection, [&](const std::string& folder, bool recursive) { CollectDuplicateCandidates(folder, recursive, list); },
        [&] { return m_run.Cancelled(); });
    return !m_run.Cancelled();
}

TDuplicateResult TDuplicateFinder::FindDuplicates(const std::vector<std::string>& selection)
{
    TCandidateList list;
    if (!CollectSelection(selection, list)) {
        TDuplicateResult result;
        result.Candidates = list.Count();
        result.Cancelled = true;
        return result;
    }
    return IdentifyDuplicates(list);
}

TDuplicateResult TDuplicateFinder::IdentifyDuplicates(TCandidateList& list)
{
    std::vector<TCandidateEntry>& entries = list.Entries();
    const std::size_t count = entries.size();
    if (m_events.Identifying)
        m_events.Identifying(count);
    // The walk's progress runs over the first files V = 0 .. count - 2; with
    // fewer than three candidates that range is empty, so use one step.
    m_progressTotal = count > 2 ? count - 2 : 1;
    m_progressDone = 0;
    ReportProgress(0);
    m_run.Pump();

    TDuplicateGroups groups(m_events.Groups);
    std::size_t begin = 0;
    while (begin < count && !m_run.Cancelled()) {
        std::size_t end = begin + 1;
        while (end < count && entries[end].Size == entries[begin].Size)
            ++end;
        if (end - begin >= 2)
            IdentifySizeRun(entries, begin, end, groups);
        ReportProgress(end - 1);
        m_run.Pump();
        begin = end;
    }

    TDuplicateResult result;
    result.Groups = groups.TopFirst();
    result.Found = groups.FileCount();
    result.Candidates = count;
    result.Cancelled = m_run.Cancelled();
    return result;
}

void TDuplicateFinder::IdentifySizeRun(std::vector<TCandidateEntry>& entries, std::size_t begin, std::size_t end,
                                       TDuplicateGroups& groups)
{
    Members run(end - begin);
    for (std::size_t i = 0; i < run.size(); ++i)
        run[i] = begin + i;
    std::vector<Members> alike = PartitionByCriteria(entries, std::move(run));
    if (m_prefixFilter)
        alike = PartitionBy<std::uint64_t>(alike, [&](std::size_t id) {
            const std::optional<std::uint64_t> key = ContentPrefixKey(entries[id].Data.DupFileName);
            m_run.Pump();
            return key; // unreadable: matches nothing
        });

    // The criteria are equalities, so two files pass them with each other
    // exactly when they fall into one class: the pairwise walk compares the
    // digests of every class member with its first file, and only those.
    std::vector<bool> digested(end - begin, false);
    if (!DigestMembers(entries, alike, digested, begin))
        return;
    const std::vector<Members> identical = PartitionBy<std::string>(alike, [&](std::size_t id) -> std::optional<std::string> {
        if (!digested[id - begin])
            return std::nullopt; // unreadable: matches nothing
        return entries[id].Data.DupHash;
    });

    // The walk takes each class's first file as V and places it with every
    // later member G in list order; classes meet in the order of their V.
    for (const Members& members : identical) {
        const TCandidateEntry& first = entries[members.front()];
        const std::string digest = first.Data.DupHash;
        for (std::size_t k = 1; k < members.size(); ++k) {
            if (m_run.Cancelled())
                return;
            TCandidateEntry& later = entries[members[k]];
            later.Data.DupHash = std::string(kDupAlreadyAdded);
            if (groups.Place(digest, first.Size, members.front(), first.Data.DupFileName, members[k],
                             later.Data.DupFileName) > 0 && m_events.Found)
                m_events.Found(groups.FileCount());
            m_run.Pump();
        }
    }
}

std::vector<TDuplicateFinder::Members> TDuplicateFinder::PartitionByCriteria(const std::vector<TCandidateEntry>& entries,
                                                                             Members run) const
{
    std::vector<Members> classes{std::move(run)};
    // Names first: a file whose name differs is passed over before its times
    // or attributes are read.
    if (m_options.SameFileName)
        classes = PartitionBy<std::string>(classes, [&](std::size_t id) -> std::optional<std::string> {
            return FileNameOf(entries[id].Data.DupFileName);
        });
    if (m_options.SameFileDate || m_options.SameAttributes)
        classes = PartitionBy<TimeAndAttributes, TimeAndAttributesHash>(
            classes, [&](std::size_t id) -> std::optional<TimeAndAttributes> {
                const std::optional<FileInfo> info = GetFileInfo(entries[id].Data.DupFileName);
                if (!info)
                    return std::nullopt; // vanished since the collection
                TimeAndAttributes key;
                if (m_options.SameFileDate)
                    key.Time = ChosenTime(info->times, m_options.FileDate);
                if (m_options.SameAttributes)
                    key.Attributes = info->attributes;
                return key;
            });
    return classes;
}

bool TDuplicateFinder::DigestMembers(std::vector<TCandidateEntry>& entries, const std::vector<Members>& classes,
                                     std::vector<bool>& digested, std::size_t progressBase)
{
    // Each file of the size run sits in at most one class, so each is read once.
    for (const Members& members : classes) {
        for (const std::size_t id : members) {
            if (m_run.Cancelled())
                return false;
            TCandidateEntry& entry = entries[id];
            if (std::optional<std::string> digest = m_digest(m_options.DigestMethod, entry.Data.DupFileName)) {
                entry.Data.DupHash = std::move(*digest);
                digested[id - progressBase] = true;
            }
            ReportProgress(id);
            m_run.Pump();
        }
    }
    return !m_run.Cancelled();
}

void TDuplicateFinder::ReportProgress(std::size_t done)
{
    // Classes interleave in list order, so positions may step back; the bar does not.
    m_progressDone = std::max(m_progressDone, std::min(done, m_progressTotal));
    m_run.Progress(static_cast<std::int64_t>(m_progressDone), static_cast<std::int64_t>(m_progressTotal));
}

} // namespace dorvane
