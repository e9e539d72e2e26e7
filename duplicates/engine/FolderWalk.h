#pragma once
// The candidate collection's view of the folders: each folder's regular
// files (links to files followed) with size and identity, and a walk over a
// folder and everything below it that lists folders on a thread of its own
// while the caller takes the listings, in the order of the recursive walk:
// a folder before its subfolders, subfolders in listing order. Links to
// folders are never followed, and the desktop's trash folders (the home
// trash, ".Trash" and ".Trash-UID" folders) are not entered.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace dorvane {

struct TListedFile {
    std::string Name;
    std::int64_t Size = 0;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
};

struct TFolderListing {
    std::string Folder; // ending in '/'
    std::vector<TListedFile> Files;
};

// Lists one folder; subfolders (names) are returned when asked for.
TFolderListing ListFolder(const std::string& folder, std::vector<std::string>* subfolders = nullptr);

class TFolderWalk final {
public:
    explicit TFolderWalk(std::string folder);
    ~TFolderWalk(); // stops the walk and waits for its thread
    TFolderWalk(const TFolderWalk&) = delete;
    TFolderWalk& operator=(const TFolderWalk&) = delete;

    enum class TNext { Listing, End, Waiting };
    // The next listing, End after the last, or Waiting when none came
    // within the wait (the caller may handle its events and ask again).
    // An exception of the walk (out of memory) is thrown here.
    TNext Next(TFolderListing& listing, std::chrono::milliseconds wait);

private:
    void Walk(std::string root);
    void WalkFolders(std::vector<std::string>& pending,
                     const std::function<bool(const std::string& folder, const std::string& name)>& isTrash);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<TFolderListing> m_ready;
    bool m_done = false;
    bool m_stop = false;
    std::exception_ptr m_failure;
    std::thread m_thread;
};

} // namespace dorvane
