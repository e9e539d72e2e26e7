// Times the search engine and GNU find side by side over one generated tree
// of 200,000 files in 5,000 folders, for "*.jpg" and for every file. The tree
// is built in the temporary folder from a fixed recipe and removed at the end.
//
//   search_scan_bench [rounds]
//
// Prints the median wall time of each contender and the engine's speed as a
// multiple of find's (above 1 means faster than find).

#include "search/engine/SearchFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Passed to posix_spawnp so that find inherits this process's environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTopFolders = 50;
constexpr int kSubFoldersEach = 99; // 50 + 50 * 99 = 5,000 folders
// Every folder, top or sub, gets this many files: 50 × (1 + 99) = 5,000 folders, and 5,000 × 40 =
// 200,000 files.
constexpr int kFilesPerFolder = 40; // 200,000 files

// Deterministic mix of names: a fifth are JPEGs, some in capitals.
const char* const kExtensions[] = {".jpg", ".txt", ".png", ".JPG", ".mp3", ".doc", "", ".jpeg", ".html", ".c"};

// Creates empty files. For a fixed seed, the index (seed * 7 + i) % 10 walks all ten extensions as
// i runs, so each folder's 40 files carry each extension exactly four times. Eight of them (".jpg"
// and ".JPG") match find's -iname "*.jpg", which makes 40,000 in the tree. For seed 3 and i 0 the
// index is 1, giving "file_3_0.txt".
void WriteFiles(const std::string& folder, int seed)
{
    for (int i = 0; i < kFilesPerFolder; ++i) {
        const std::string name = folder + "file_" + std::to_string(seed) + "_" + std::to_string(i) +
                                 kExtensions[(seed * 7 + i) % std::size(kExtensions)];
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            throw std::runtime_error("cannot create " + name);
        ::close(fd);
    }
}

std::string BuildTree()
{
    std::string root = (std::filesystem::temp_directory_path() / "dorvane-search-bench-XXXXXX").string();
    if (::mkdtemp(root.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    root += "/";
    // seed numbers the folders 0 to 4,999 in creation order, so neighbouring folders start the
    // extension cycle at different points.
    int seed = 0;
    for (int t = 0; t < kTopFolders; ++t) {
        const std::string top = root + "top" + std::to_string(t) + "/";
        std::filesystem::create_directory(top);
        WriteFiles(top, seed++);
        for (int s = 0; s < kSubFoldersEach; ++s) {
            const std::string sub = top + "Sub" + std::to_string(s) + "/";
            std::filesystem::create_directory(sub);
            WriteFiles(sub, seed++);
        }
    }
    return root;
}

// Runs find and counts the lines it prints.
std::size_t RunFind(const std::string& root, const std::string& pattern)
{
    // O_CLOEXEC keeps both pipe ends out of the child. The dup2 action still gives find an
    // inheritable stdout.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::vector<std::string> args = {"find", root, "-type", "f", "-iname", pattern};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "find", &actions, nullptr, argv.data(), environ);
    // The parent closes its write end next; without that, read would never see end of file after
    // find exits.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0)
        throw std::runtime_error("cannot start find");
    std::size_t lines = 0;
    char buffer[65536];
    ssize_t got;
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        lines += static_cast<std::size_t>(std::count(buffer, buffer + got, '\n'));
    ::close(pipeFds[0]);
    // The status is read only to reap the child and is never checked.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return lines;
}

// Runs the engine as the search panel does: every path is kept.
std::size_t RunEngine(const std::string& root, const std::string& pattern)
{
    // Every path is stored, so the timing includes keeping all found strings, as the panel does.
    // cancel never turns true and pump does nothing, so the run is never interrupted.
    dorvane::SearchCriteria criteria;
    criteria.Pattern = pattern;
    std::vector<std::string> found;
    dorvane::SearchSink sink;
    sink.fileFound = [&](const std::string& path) { found.push_back(path); };
    bool cancel = false;
    dorvane::RunControl run;
    run.cancelled = [&] { return cancel; };
    run.pump = [] {};
    dorvane::SearchTreeSelection({root + "*"}, criteria, sink, run);
    return found.size();
}

// Runs f once, stores its returned count in count and returns the elapsed wall seconds.
template <typename F>
double Seconds(F&& f, std::size_t& count)
{
    const auto start = Clock::now();
    count = f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Sorts a copy and, for an even count, picks the upper middle (index 2 of 4). The default 7 rounds
// give index 3.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // A non-numeric or non-positive argument yields 0 or less from atoi and is raised to one
    // round.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::printf("building tree of %d files in %d folders...\n", kTopFolders * (1 + kSubFoldersEach) * kFilesPerFolder,
                kTopFolders * (1 + kSubFoldersEach));
    const std::string root = BuildTree();
    int exitCode = 0;
    try {
        std::printf("%-8s %12s %12s %10s %10s %8s\n", "pattern", "engine [s]", "find [s]", "engine n", "find n",
                    "speed");
        for (const std::string pattern : {"*.jpg", "*"}) {
            std::size_t engineCount = 0, findCount = 0;
            // For "*", the engine gets "*.*" while find gets "*". The count check below confirms
            // both cover the same files, including the names with no extension. One untimed run of
            // each fills the caches first.
            RunEngine(root, pattern == "*" ? "*.*" : pattern); // warm the caches
            RunFind(root, pattern);
            std::vector<double> engineTimes, findTimes;
            // The engine always runs before find within a round, and the printed counts come from
            // the last round.
            for (int r = 0; r < rounds; ++r) {
                engineTimes.push_back(
                    Seconds([&] { return RunEngine(root, pattern == "*" ? "*.*" : pattern); }, engineCount));
                findTimes.push_back(Seconds([&] { return RunFind(root, pattern); }, findCount));
            }
            const double engine = Median(engineTimes), find = Median(findTimes);
            std::printf("%-8s %12.4f %12.4f %10zu %10zu %7.2fx\n", pattern.c_str(), engine, find, engineCount,
                        findCount, find / engine);
            // A mismatch only sets the exit code; the next pattern still runs.
            if (engineCount != findCount)
                exitCode = 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        exitCode = 1;
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return exitCode;
}
