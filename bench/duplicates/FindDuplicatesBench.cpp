// Runs the duplicate engine over one folder with no minimum size and prints
// one line of figures: candidates, groups, file rows, the time of the two
// phases and the peak resident memory. Used by compare_duplicate_finders.py.
//
//   dupes_bench_find <folder> [digest code, 259 = MD5] [--list]
//
// With --list the groups follow, fdupes style: paths, a blank line after each group.
// DORVANE_DUPES_THREADS=n sets the number of comparing threads (0: the caller alone).

#include "duplicates/engine/DuplicateFinder.h"
#include "platform/engine/FileSystem.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [digest code] [--list]\n", argv[0]);
        return 2;
    }
    dorvane::TDuplicateOptions options;
    options.UseMinSize = false;
    options.IgnoreZerofiles = true;
    options.DigestMethod = argc > 2 && std::strcmp(argv[2], "--list") != 0 ? std::atoi(argv[2]) : dorvane::kDigestMd5;
    const bool list = std::strcmp(argv[argc - 1], "--list") == 0;

    const auto start = std::chrono::steady_clock::now();
    double collectSeconds = 0;
    dorvane::TDuplicateEvents events;
    events.Identifying = [&](std::size_t) { collectSeconds = SecondsSince(start); };
    dorvane::TDuplicateFinder finder(options, dorvane::RunControl{}, events);
    if (const char* threads = std::getenv("DORVANE_DUPES_THREADS"))
        finder.SetWorkerThreads(static_cast<unsigned>(std::atoi(threads)));
    const std::string folder = dorvane::WithTrailingSeparator(dorvane::ExpandFileName(argv[1]));
    const dorvane::TDuplicateResult result = finder.FindDuplicates({folder + "*"});
    const double totalSeconds = SecondsSince(start);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("candidates %zu groups %zu files %zu read %llu files %.1f MB collect_s %.3f identify_s %.3f "
                "total_s %.3f peak_kb %ld\n",
                result.Candidates, result.Groups.size(), result.Found,
                static_cast<unsigned long long>(result.FilesRead), static_cast<double>(result.BytesRead) / 1e6,
                collectSeconds, totalSeconds - collectSeconds, totalSeconds, usage.ru_maxrss);
    if (list)
        for (const dorvane::TDuplicateGroup& group : result.Groups) {
            for (const std::string& path : group.Files)
                std::printf("%s\n", path.c_str());
            std::printf("\n");
        }
    return 0;
}
