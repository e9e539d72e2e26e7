#include "crypto/container/CryptBatch.h"

#include "platform/engine/EntryKey.h"
#include "platform/engine/FileSystem.h"
#include "shredder/engine/FileShredder.h"
#include "shredder/engine/ShredderRunBinding.h"

#include <cmath>
#include <set>
#include <string>
#include <utility>

namespace dorvane {

namespace {

using TOutputName = std::function<std::string(const std::string& file)>;
using TFileStep = std::function<TCryptFileResult(const std::string& file, TCryptFileReport& report)>;

// The loop both directions share: repeated files out first, then each row
// with its hooks, an output that collides with another file of the run
// refused before any work is done.
TCryptRunSummary RunRows(const std::vector<std::string>& files, bool originals, const RunControl& run,
                         const TCryptRunHooks& hooks, const TOutputName& outputName, const TFileStep& step)
{
    TCryptRunSummary summary;
    TEntryKeys keys;
    // Every file of the run and every output written so far: a row may not
    // write over any of them.
    std::set<std::string> claimed;
    std::vector<std::string> inputKeys(files.size());
    std::vector<bool> repeated(files.size(), false);
    for (std::size_t i = 0; i < files.size(); ++i) {
        inputKeys[i] = keys.KeyOf(files[i]);
        repeated[i] = !claimed.insert(inputKeys[i]).second;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!repeated[i]) {
            ++summary.total;
            continue;
        }
        TCryptRowOutcome outcome;
        outcome.result = TCryptFileResult::Repeated;
        outcome.report.reason = "the same file is listed earlier in this run";
        if (hooks.afterRow)
            hooks.afterRow(i, outcome);
    }

    for (std::size_t i = 0; i < files.size() && !run.Cancelled(); ++i) {
        if (repeated[i])
            continue;
        if (hooks.beforeRow)
            hooks.beforeRow(i);
        TCryptRowOutcome outcome;
        const std::string output = outputName(files[i]);
        const std::string outputKey = keys.KeyOf(output);
        if (claimed.count(outputKey) != 0) {
            outcome.report.output = output;
            outcome.report.reason = "refused: the output name \"" + output + "\" is taken by another file of this run";
        } else {
            outcome.result = step(files[i], outcome.report);
            if (outcome.report.outputWritten)
                claimed.insert(outputKey);
            // A replaced original no longer stands in the way of a later output.
            if (outcome.result == TCryptFileResult::Done && originals && !FileExists(files[i]))
                claimed.erase(inputKeys[i]);
        }
        if (outcome.result == TCryptFileResult::Done)
            ++summary.successes;
        if (hooks.afterRow)
            hooks.afterRow(i, outcome);
        run.Pump();
    }
    summary.cancelled = run.Cancelled();
    return summary;
}

} // namespace

ContainerProgress ContainerProgressFor(const RunControl& run)
{
    return [&run](double percent, bool& cancel) {
        run.Progress(static_cast<std::int64_t>(std::nearbyint(percent)), 100);
        run.Pump();
        cancel = run.Cancelled();
    };
}

TCryptRunSummary EncryptFiles(const std::vector<std::string>& files, const TCryptOptions& options,
                              const RunControl& run, const TCryptRunHooks& hooks, TFileShredder& shredder)
{
    // An original is overwritten to its end once its container is complete:
    // a cancel stops the run before the next file, never halfway through.
    RunControl overwrite = run;
    overwrite.cancelled = {};
    const TShredderRunBinding binding(shredder, overwrite);
    const ContainerProgress progress = ContainerProgressFor(run);
    return RunRows(
        files, options.originals, run, hooks,
        [&options](const std::string& file) { return EncryptedOutputName(file, options); },
        [&](const std::string& file, TCryptFileReport& report) {
            return EncryptOneFile(file, options, progress, shredder, &report);
        });
}

TCryptRunSummary DecryptFiles(const std::vector<std::string>& files, const TCryptOptions& options,
                              const RunControl& run, const TCryptRunHooks& hooks)
{
    const ContainerProgress progress = ContainerProgressFor(run);
    return RunRows(
        files, options.originals, run, hooks,
        [&options](const std::string& file) { return DecryptedOutputName(file, options); },
        [&](const std::string& file, TCryptFileReport& report) {
            return DecryptOneFile(file, options, progress, &report);
        });
}

} // namespace dorvane
