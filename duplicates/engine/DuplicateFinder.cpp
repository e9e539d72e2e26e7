#include "duplicates/engine/DuplicateFinder.h"

#include "duplicates/engine/ContentClasses.h"
#include "duplicates/engine/FolderWalk.h"
#include "platform/engine/FileSystem.h"
#include "search/engine/ScanTreeSelection.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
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
        return std::hash<std::int64_t>()(key.Time) ^
               (std::hash<std::uint32_t>()(key.Attributes) * 0x9E3779B97F4A7C15ULL);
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

// Files [Begin, End) of the sorted list share one size.
struct TDuplicateFinder::SizeRun {
    std::size_t Begin = 0;
    std::size_t End = 0;
};

// The groups one size run gives: classes of files that pass the criteria
// with each other and hold the same bytes, each with the content it belongs to.
struct TDuplicateFinder::RunResult {
    std::vector<Members> Classes;
    std::vector<std::size_t> ContentOf; // per class: index into Digests
    std::vector<std::string> Digests;   // per content
    std::vector<std::pair<std::size_t, std::string>> Unreadable;
    bool Complete = true;
    std::uint64_t FilesRead = 0;
    std::uint64_t BytesRead = 0;
};

TDuplicateFinder::TDuplicateFinder(TDuplicateOptions options, RunControl run, TDuplicateEvents events,
                                   TDigestFactory makeDigest)
    : m_options(options), m_run(std::move(run)), m_events(std::move(events)),
      m_makeDigest(makeDigest ? std::move(makeDigest) : TDigestFactory(&MakeContentDigest)),
      m_workers(std::min(2u, std::max(1u, std::thread::hardware_concurrency())))
{
}

bool TDuplicateFinder::CollectDuplicateCandidates(const std::string& folder, bool recursive, TCandidateList& list)
{
    if (!recursive)
        return AddListing(ListFolder(folder), list);
    // The folders are listed on a thread of their own, in the order of the
    // recursive walk, while this thread adds their files.
    TFolderWalk walk(folder);
    TFolderListing listing;
    for (;;) {
        switch (walk.Next(listing, std::chrono::milliseconds(20))) {
        case TFolderWalk::TNext::End:
            return !m_run.Cancelled();
        case TFolderWalk::TNext::Waiting:
            m_run.Pump();
            if (m_run.Cancelled())
                return false;
            break;
        case TFolderWalk::TNext::Listing:
            if (!AddListing(listing, list))
                return false;
            break;
        }
    }
}

bool TDuplicateFinder::AddListing(const TFolderListing& listing, TCandidateList& list)
{
    if (m_events.Scanning)
        m_events.Scanning(listing.Folder);
    m_run.Pump();
    for (const TListedFile& file : listing.Files) {
        ++m_filesSeen;
        if (!IsDuplicateCandidate(file.Size, m_options))
            ++m_tooSmall;
        else if (list.Add(file.Size, listing.Folder, file.Name, {file.Device, file.Inode}))
            m_run.Pump();
        if (m_run.Cancelled())
            return false;
    }
    return !m_run.Cancelled();
}

bool TDuplicateFinder::CollectSelection(const std::vector<std::string>& selection, TCandidateList& list)
{
    // A ticked file that vanished since the tree listed it stands for
    // nothing: it never turns into a scan of its parent folder. Only the
    // folder entries themselves are walked with their subfolders.
    std::unordered_set<std::string> tickedFolders;
    std::vector<std::string> existing;
    for (const std::string& entry : selection) {
        if (entry.size() >= 2 && entry.ends_with("/*")) {
            tickedFolders.insert(entry.substr(0, entry.size() - 1));
            existing.push_back(entry);
        } else if (FileExists(entry)) {
            existing.push_back(entry);
        }
    }
    ScanTreeSelection(
        existing,
        [&](const std::string& folder, bool recursive) {
            if (recursive && tickedFolders.count(folder) == 0)
                return; // the fallback for a file that vanished meanwhile
            CollectDuplicateCandidates(folder, recursive, list);
        },
        [&] { return m_run.Cancelled(); });
    return !m_run.Cancelled();
}

TDuplicateResult TDuplicateFinder::FindDuplicates(const std::vector<std::string>& selection)
{
    TCandidateList list;
    if (!CollectSelection(selection, list)) {
        TDuplicateResult result;
        result.Candidates = list.Count();
        result.FilesSeen = m_filesSeen;
        result.TooSmall = m_tooSmall;
        result.Cancelled = true;
        return result;
    }
    return IdentifyDuplicates(list);
}

TDuplicateResult TDuplicateFinder::IdentifyDuplicates(TCandidateList& list)
{
    list.EndAdding();
    const std::vector<TCandidateEntry>& entries = list.Entries();
    const std::size_t count = entries.size();
    if (m_events.Identifying)
        m_events.Identifying(count);
    // The walk's progress runs over the first files V = 0 .. count - 2; with
    // fewer than three candidates that range is empty, so use one step.
    m_progressTotal = count > 2 ? count - 2 : 1;
    m_progressDone = 0;
    ReportProgress(0);
    m_run.Pump();

    std::vector<SizeRun> runs;
    for (std::size_t begin = 0; begin < count;) {
        std::size_t end = begin + 1;
        while (end < count && entries[end].Size == entries[begin].Size)
            ++end;
        if (end - begin >= 2)
            runs.push_back({begin, end});
        begin = end;
    }

    TDuplicateGroups groups(m_events.Groups);
    if (m_workers == 0) {
        const std::function<bool()> stop = [this] {
            m_run.Pump();
            return m_run.Cancelled();
        };
        for (const SizeRun& run : runs) {
            if (m_run.Cancelled())
                break;
            const RunResult result = CompareSizeRun(list, entries, run, stop);
            // Stopped midway, the run still gives its finished classes.
            if (!PlaceRun(list, entries, run, result, groups, !result.Complete) || !result.Complete)
                break;
        }
    } else {
        // Workers take the size runs in order; this thread places them in
        // the same order, so the groups come out as from a single thread.
        // A run's result lives from its comparison to its placement.
        std::vector<std::unique_ptr<RunResult>> results(runs.size());
        std::unique_ptr<std::atomic<bool>[]> ready(new std::atomic<bool>[runs.size()]);
        for (std::size_t i = 0; i < runs.size(); ++i)
            ready[i] = false;
        std::atomic<std::size_t> next{0};
        std::atomic<bool> stop{false};
        std::mutex mutex;
        std::condition_variable done;
        std::exception_ptr failure; // a worker's exception, rethrown here
        const std::function<bool()> stopped = [&stop] { return stop.load(std::memory_order_relaxed); };
        auto work = [&] {
            try {
                for (;;) {
                    const std::size_t i = next.fetch_add(1);
                    if (i >= runs.size() || stop.load())
                        break;
                    auto result = std::make_unique<RunResult>(CompareSizeRun(list, entries, runs[i], stopped));
                    const std::lock_guard<std::mutex> lock(mutex);
                    results[i] = std::move(result);
                    ready[i] = true;
                    done.notify_all();
                }
            } catch (...) {
                const std::lock_guard<std::mutex> lock(mutex);
                if (!failure)
                    failure = std::current_exception();
                stop = true;
                done.notify_all();
            }
        };
        // Joined on every way out, an exception of this thread's events included.
        std::vector<std::thread> threads;
        struct Joiner {
            std::atomic<bool>& stop;
            std::vector<std::thread>& threads;
            void Join()
            {
                stop = true;
                for (std::thread& thread : threads)
                    if (thread.joinable())
                        thread.join();
            }
            ~Joiner() { Join(); }
        } joiner{stop, threads};
        for (unsigned t = 0; t < m_workers && t < runs.size(); ++t)
            threads.emplace_back(work);
        for (std::size_t i = 0; i < runs.size(); ++i) {
            bool isReady = false;
            {
                std::unique_lock<std::mutex> lock(mutex);
                while (!ready[i] && !failure && !m_run.Cancelled()) {
                    done.wait_for(lock, std::chrono::milliseconds(10));
                    lock.unlock();
                    m_run.Pump();
                    lock.lock();
                }
                isReady = ready[i];
            }
            if (!isReady) {
                // Cancelled (or failed) while this run was compared: once the
                // workers have stopped, its finished classes are kept.
                joiner.Join();
                if (failure)
                    std::rethrow_exception(failure);
                if (ready[i])
                    PlaceRun(list, entries, runs[i], *results[i], groups, true);
                break;
            }
            const bool goOn = PlaceRun(list, entries, runs[i], *results[i], groups, false);
            results[i].reset();
            if (!goOn)
                break;
        }
        joiner.Join();
    }

    TDuplicateResult result;
    result.Groups = groups.TakeTopFirst();
    result.Found = groups.FileCount();
    result.Candidates = count;
    result.FilesSeen = m_filesSeen;
    result.TooSmall = m_tooSmall;
    result.FilesRead = m_filesRead;
    result.BytesRead = m_bytesRead;
    result.Cancelled = m_run.Cancelled();
    return result;
}

TDuplicateFinder::RunResult TDuplicateFinder::CompareSizeRun(const TCandidateList& list,
                                                             const std::vector<TCandidateEntry>& entries,
                                                             const SizeRun& run,
                                                             const std::function<bool()>& stop) const
{
    Members members(run.End - run.Begin);
    for (std::size_t i = 0; i < members.size(); ++i)
        members[i] = run.Begin + i;
    // The criteria are equalities, so two files pass them with each other
    // exactly when they fall into one class; only files that share a class
    // with another are read.
    const std::vector<Members> alike = PartitionByCriteria(list, entries, std::move(members));
    Members toRead;
    for (const Members& part : alike)
        toRead.insert(toRead.end(), part.begin(), part.end());
    std::sort(toRead.begin(), toRead.end());

    RunResult result;
    if (toRead.empty())
        return result;
    std::vector<std::string> paths;
    paths.reserve(toRead.size());
    for (const std::size_t id : toRead)
        paths.push_back(list.Path(entries[id]));
    TContentClasses contents =
        CompareContents(paths, entries[run.Begin].Size, m_options.DigestMethod, m_makeDigest, stop);
    result.Complete = contents.Complete;
    result.FilesRead = contents.FilesOpened;
    result.BytesRead = contents.BytesRead;
    for (const TUnreadableFile& unreadable : contents.Unreadable)
        result.Unreadable.emplace_back(toRead[unreadable.Member], unreadable.Reason);

    std::unordered_map<std::size_t, std::size_t> contentOf; // list index -> content
    for (std::size_t c = 0; c < contents.Classes.size(); ++c) {
        for (const std::size_t member : contents.Classes[c].Members)
            contentOf[toRead[member]] = c;
        result.Digests.push_back(std::move(contents.Classes[c].Digest));
    }
    // The walk places V with every later G of its criteria class that holds
    // the same bytes; classes meet in the order of their V.
    result.Classes = PartitionBy<std::size_t>(alike, [&](std::size_t id) -> std::optional<std::size_t> {
        const auto it = contentOf.find(id);
        if (it == contentOf.end())
            return std::nullopt;
        return it->second;
    });
    for (const Members& part : result.Classes)
        result.ContentOf.push_back(contentOf.at(part.front()));
    return result;
}

bool TDuplicateFinder::PlaceRun(const TCandidateList& list, const std::vector<TCandidateEntry>& entries,
                                const SizeRun& run, const RunResult& result, TDuplicateGroups& groups, bool afterCancel)
{
    m_filesRead += result.FilesRead;
    m_bytesRead += result.BytesRead;
    if (m_events.Unreadable)
        for (const auto& [id, reason] : result.Unreadable)
            m_events.Unreadable(list.Path(entries[id]), reason);
    for (std::size_t c = 0; c < result.Classes.size(); ++c) {
        const Members& members = result.Classes[c];
        const TCandidateEntry& first = entries[members.front()];
        // One key per content of this size: a content split by the criteria
        // still makes one group, as its digest did in the walk.
        const std::string key =
            SizeKey(first.Size) + ":" + std::to_string(run.Begin) + ":" + std::to_string(result.ContentOf[c]);
        const std::string& digest = result.Digests[result.ContentOf[c]];
        for (std::size_t k = 1; k < members.size(); ++k) {
            if (!afterCancel && m_run.Cancelled())
                return false;
            const TCandidateEntry& later = entries[members[k]];
            if (groups.Place(key, digest, first.Size, members.front(), list.Path(first), members[k], list.Path(later)) >
                    0 &&
                m_events.Found)
                m_events.Found(groups.FileCount());
        }
    }
    ReportProgress(run.End - 1);
    m_run.Pump();
    return !m_run.Cancelled();
}

std::vector<std::vector<std::size_t>> TDuplicateFinder::PartitionByCriteria(const TCandidateList& list,
                                                                            const std::vector<TCandidateEntry>& entries,
                                                                            Members run) const
{
    std::vector<Members> classes{std::move(run)};
    // Names first: a file whose name differs is passed over before its times
    // or attributes are read.
    if (m_options.SameFileName)
        classes = PartitionBy<std::string>(
            classes, [&](std::size_t id) -> std::optional<std::string> { return std::string(list.Name(entries[id])); });
    if (m_options.SameFileDate || m_options.SameAttributes)
        classes = PartitionBy<TimeAndAttributes, TimeAndAttributesHash>(
            classes, [&](std::size_t id) -> std::optional<TimeAndAttributes> {
                const std::optional<FileInfo> info = GetFileInfo(list.Path(entries[id]));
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

void TDuplicateFinder::ReportProgress(std::size_t done)
{
    m_progressDone = std::max(m_progressDone, std::min(done, m_progressTotal));
    m_run.Progress(static_cast<std::int64_t>(m_progressDone), static_cast<std::int64_t>(m_progressTotal));
}

} // namespace dorvane
