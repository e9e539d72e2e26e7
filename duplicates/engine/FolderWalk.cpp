/*
 * Lists one folder into file records, and walks a tree on a thread of its own. The walk thread
 * pushes listings into a bounded queue guarded by one mutex and one condition variable. Next takes
 * listings from the front, and both sides wake each other through that same condition variable.
 * The destructor sets the stop flag so that a walk blocked on a full queue returns, then joins the
 * thread. An exception of the walk is stored and rethrown by Next once the queue is empty.
 */
#include "duplicates/engine/FolderWalk.h"

#include "platform/engine/FileSystem.h"
#include "platform/engine/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane {

namespace {

// Listings waiting for the caller; the walk pauses beyond this many.
constexpr std::size_t kMaxReady = 256;

class FolderHandle final {
public:
    // An empty folder string opens the current directory. A failed open leaves -1, and ListFolder
    // then falls back to stat on the joined path.
    explicit FolderHandle(const std::string& folder)
        : m_fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~FolderHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

TFolderListing ListFolder(const std::string& folder, std::vector<std::string>* subfolders)
{
    TFolderListing listing;
    listing.Folder = folder;
    // One sorted listing gives the files and the subfolders; each file is
    // examined relative to its open folder.
    const std::vector<DirEntry> entries = ListDirectory(folder, "*", ListWhat::Everything);
    const FolderHandle handle(folder);
    for (const DirEntry& entry : entries) {
        if (entry.kind == EntryKind::Directory && subfolders != nullptr)
            subfolders->push_back(entry.name);
        if (entry.kind != EntryKind::File)
            continue;
        struct stat st {};
        // fstatat with flags 0 follows a symbolic link, so a link to a file is listed with its
        // target's size and identity. A broken link, or a target that is not a regular file, is
        // skipped.
        const bool examined = handle.get() >= 0 ? ::fstatat(handle.get(), entry.name.c_str(), &st, 0) == 0
                                                : ::stat((folder + entry.name).c_str(), &st) == 0;
        if (examined && S_ISREG(st.st_mode))
            listing.Files.push_back({entry.name, static_cast<std::int64_t>(st.st_size),
                                     static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)});
    }
    return listing;
}

TFolderWalk::TFolderWalk(std::string folder) : m_thread(&TFolderWalk::Walk, this, std::move(folder)) {}

TFolderWalk::~TFolderWalk()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

TFolderWalk::TNext TFolderWalk::Next(TFolderListing& listing, std::chrono::milliseconds wait)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A timeout gives Waiting and leaves listing untouched.
    if (!m_changed.wait_for(lock, wait, [this] { return !m_ready.empty() || m_done; }))
        return TNext::Waiting;
    // The stored failure is thrown only after every listing queued before it has been handed out.
    if (m_ready.empty()) {
        if (m_failure)
            std::rethrow_exception(m_failure);
        return TNext::End;
    }
    listing = std::move(m_ready.front());
    m_ready.pop_front();
    // Wakes the walk thread if it is waiting for room below kMaxReady.
    m_changed.notify_all();
    return TNext::Listing;
}

void TFolderWalk::Walk(std::string root)
{
    // Depth first with an explicit stack: a folder, then each of its
    // subfolders with everything below it, in listing order. The desktop's
    // trash folders are left out: what was thrown away is no duplicate to
    // act on (a trash folder ticked itself is still walked).
    const std::string homeTrash = HomeTrashFolder();
    const std::function<bool(const std::string&, const std::string&)> isTrash = [&homeTrash](const std::string& folder,
                                                                                             const std::string& name) {
        // ".Trash-1000" counts, while ".Trash-" and ".Trash-x1" do not.
        const bool numbered = name.size() > 7 && name.compare(0, 7, ".Trash-") == 0 &&
                              name.find_first_not_of("0123456789", 7) == std::string::npos;
        return name == ".Trash" || numbered || folder + name + "/" == homeTrash;
    };
    std::vector<std::string> pending{std::move(root)};
    // The exception is kept for Next instead of leaving the thread, where it would end the program
    // through std::terminate.
    try {
        WalkFolders(pending, isTrash);
    } catch (...) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_failure = std::current_exception();
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_done = true;
    m_changed.notify_all();
}

void TFolderWalk::WalkFolders(std::vector<std::string>& pending,
                              const std::function<bool(const std::string&, const std::string&)>& isTrash)
{
    while (!pending.empty()) {
        std::string folder = std::move(pending.back());
        pending.pop_back();
        std::vector<std::string> subfolders;
        TFolderListing listing = ListFolder(folder, &subfolders);
        // Subfolders are pushed in reverse so that the stack pops the first one first, which keeps
        // listing order. The trash test looks only at children, so a trash folder given as the
        // root is still walked.
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
            if (!isTrash(folder, *it))
                pending.push_back(folder + *it + "/");
        std::unique_lock<std::mutex> lock(m_mutex);
        // The listing is built before the lock is taken. Here the walk waits while kMaxReady
        // listings are still untaken.
        m_changed.wait(lock, [this] { return m_stop || m_ready.size() < kMaxReady; });
        // A stop drops the listing just made and the rest of the stack.
        if (m_stop)
            return;
        m_ready.push_back(std::move(listing));
        m_changed.notify_all();
    }
}

} // namespace dorvane
