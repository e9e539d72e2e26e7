/*
 * Wraps the container engine's one-file encrypt and decrypt calls so that each returns a
 * TCryptStep. The engine fills a local report, and StepOf moves the reason, output and warning
 * from it next to the result.
 */
#include "cli/CryptSteps.h"

#include <utility>

namespace dorvane::cli {

namespace {

// The strings are moved out of report, so report must not be read afterwards.
TCryptStep StepOf(TCryptFileResult result, TCryptFileReport& report)
{
    TCryptStep step;
    step.result = result;
    step.reason = std::move(report.reason);
    step.output = std::move(report.output);
    step.warning = std::move(report.warning);
    return step;
}

} // namespace

TCryptStep EncryptFileStep(const std::string& source, const TCryptOptions& options, const ContainerProgress& progress,
                           TFileShredder& shredder)
{
    TCryptFileReport report;
    const TCryptFileResult result = EncryptOneFile(source, options, progress, shredder, &report);
    return StepOf(result, report);
}

TCryptStep DecryptFileStep(const std::string& container, const TCryptOptions& options,
                           const ContainerProgress& progress)
{
    TCryptFileReport report;
    const TCryptFileResult result = DecryptOneFile(container, options, progress, &report);
    return StepOf(result, report);
}

} // namespace dorvane::cli
