#pragma once
// How encrypt and decrypt tell the user about a finished row: a failure with
// its reason (counted), a success with something to say as a warning. A
// cancelled row is told by the interrupt message, a repeated file not at all
// (it was done at its first place in the list).

#include "cli/CliCommon.h"
#include "crypto/container/CryptBatch.h"

#include <string>

namespace dorvane::cli {

inline void ReportCryptRow(TSession& session, const std::string& path, const TCryptRowOutcome& outcome)
{
    if (outcome.result == TCryptFileResult::Failed)
        session.Fail(path, outcome.report.reason);
    else if (outcome.result == TCryptFileResult::Done && !outcome.report.warning.empty())
        session.Warn(path, outcome.report.warning);
}

} // namespace dorvane::cli
