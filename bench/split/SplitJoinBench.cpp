// Times the split engine against GNU "split -b" and the join engine against
// "cat" on the same file in the same run: a file of real (non-sparse) data,
// cut into parts of 100 MiB and joined back.
//
//   split_join_bench [size-in-MiB = 1024] [rounds = 3] [folder = temporary folder]
//
// Each round times the four contenders, alternating who goes first. Before
// every timed step the written data is flushed (sync), every file of the
// benchmark is dropped from the page cache and the step's own input is read
// back in, so each contender starts from the same state: input cached,
// nothing of the others' output left to write back or to crowd the cache.
// Prints the median and best wall times and the engine's speed as a multiple
// of the peer's (above 1 means faster than the peer).

#include "split/engine/Joiner.h"
#include "split/engine/Splitter.h"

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

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr std::int64_t kMiB = 1048576;
constexpr std::int64_t kPartSize = 100 * kMiB;

void WriteSource(const std::string& path, std::int64_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path);
    std::vector<std::uint64_t> block(kMiB / 8);
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
    for (std::int64_t done = 0; done < size; done += kMiB) {
        for (auto& word : block) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        if (::write(fd, block.data(), kMiB) != kMiB)
            throw std::runtime_error("cannot write " + path);
    }
    ::close(fd);
}

// Runs a program with optional stdout redirection and waits for it.
void Run(std::vector<std::string> args, const std::string& stdoutFile = {})
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stdoutFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        throw std::runtime_error("cannot start " + args[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(args[0] + " failed");
}

void Advise(const std::string& path, int advice)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::posix_fadvise(fd, 0, 0, advice);
    if (advice == POSIX_FADV_WILLNEED) {
        std::vector<char> buffer(kMiB);
        while (::read(fd, buffer.data(), buffer.size()) > 0) {
        }
    }
    ::close(fd);
}

// Flushes, drops every file under root from the cache, then reads inputs in.
void Prepare(const std::string& root, const std::vector<std::string>& inputs)
{
    ::sync();
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            Advise(entry.path().string(), POSIX_FADV_DONTNEED);
    for (const std::string& input : inputs)
        Advise(input, POSIX_FADV_WILLNEED);
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

template <typename F>
double Timed(const std::string& root, const std::vector<std::string>& inputs, F&& f)
{
    Prepare(root, inputs);
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Fresh(const std::string& folder)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Best(std::vector<double> v)
{
    return *std::min_element(v.begin(), v.end());
}

std::int64_t SizeOf(const std::string& path)
{
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? -1 : static_cast<std::int64_t>(size);
}

} // namespace

int main(int argc, char** argv)
{
    const std::int64_t size = (argc > 1 ? std::atoll(argv[1]) : 1024) * kMiB;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::string root =
        argc > 3 ? std::string(argv[3]) : (fs::temp_directory_path() / "dorvane-split-bench-XXXXXX").string();
    if (argc <= 3 && ::mkdtemp(root.data()) == nullptr)
        return 1;
    root = fs::path(root).string() + "/";
    fs::create_directories(root);

    try {
        const std::string source = root + "source.bin";
        WriteSource(source, size);
        std::vector<double> engineSplit, gnuSplit, engineJoin, cat;
        const dorvane::RunControl run; // no window: nothing to pump, nobody cancels

        for (int round = 0; round < rounds; ++round) {
            Fresh(root + "engine/");
            Fresh(root + "gnu/");
            // Both outputs start absent: neither contender pays for freeing the last one.
            Fresh(root + "engine-out/");
            fs::remove(root + "cat-out.bin");
            auto splitEngine = [&] {
                engineSplit.push_back(Timed(root, {source}, [&] {
                    if (!dorvane::SplitFile(source, root + "engine/", kPartSize, run))
                        throw std::runtime_error("SplitFile failed");
                }));
            };
            auto splitGnu = [&] {
                gnuSplit.push_back(Timed(root, {source}, [&] {
                    Run({"split", "-b", std::to_string(kPartSize), source, root + "gnu/source.bin."});
                }));
            };
            auto joinEngine = [&] {
                engineJoin.push_back(Timed(root, FilesIn(root + "engine/"), [&] {
                    if (!dorvane::JoinParts(root + "engine/source.bin.01.dvp", root + "engine-out/", run))
                        throw std::runtime_error("JoinParts failed");
                }));
            };
            auto joinCat = [&] {
                const std::vector<std::string> parts = FilesIn(root + "gnu/");
                std::vector<std::string> args = {"cat"};
                args.insert(args.end(), parts.begin(), parts.end());
                cat.push_back(Timed(root, parts, [&] { Run(args, root + "cat-out.bin"); }));
            };
            if (round % 2 == 0) {
                splitEngine(), splitGnu(), joinEngine(), joinCat();
            } else {
                splitGnu(), splitEngine(), joinCat(), joinEngine();
            }
            std::printf("round %d: split engine %.3f s, GNU %.3f s; join engine %.3f s, cat %.3f s\n", round + 1,
                        engineSplit.back(), gnuSplit.back(), engineJoin.back(), cat.back());
            std::fflush(stdout);
            if (SizeOf(root + "engine-out/source.bin") != size || SizeOf(root + "cat-out.bin") != size)
                throw std::runtime_error("an output has the wrong size");
        }

        std::printf("file %lld MiB, parts of 100 MiB, %d rounds\n", static_cast<long long>(size / kMiB), rounds);
        // The median shows the usual case; the best round shows each contender
        // with the least interference from other work on the machine.
        for (const auto& [label, pick] : {std::pair{"median", &Median}, std::pair{"best", &Best}}) {
            const double es = pick(engineSplit), gs = pick(gnuSplit), ej = pick(engineJoin), c = pick(cat);
            std::printf("%-6s split: engine %.3f s, GNU split -b %.3f s, engine speed %.2f x split\n", label, es, gs,
                        gs / es);
            std::printf("%-6s join:  engine %.3f s, cat %.3f s, engine speed %.2f x cat\n", label, ej, c, c / ej);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "split_join_bench: %s\n", e.what());
        if (argc <= 3)
            fs::remove_all(root);
        return 1;
    }
    if (argc <= 3)
        fs::remove_all(root);
    return 0;
}
