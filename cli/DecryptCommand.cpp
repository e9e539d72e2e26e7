// dorvane-cli decrypt: .dvc containers back into their files, as the
// window's decrypt direction does with its selection list.

#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "cli/CryptReport.h"
#include "cli/Password.h"

namespace dorvane::cli {

namespace {

// copies-to also answers to -o; the two password options are shared with the other commands that
// read passwords.
const TCommandDef kDecrypt = {
    "decrypt",
    "FILE.dvc|FOLDER...",
    "Decrypt .dvc containers.",
    "A folder stands for every .dvc file below it. By default each container is replaced\n"
    "by the restored file (NAME.dvc gives NAME); with --copies-to the containers stay and\n"
    "the files go to DIR. An existing file of the output name is replaced only once the\n"
    "whole container has been read with the right password. Containers without a\n"
    "password are read whatever password is given.\n"
    "Without --password-file or --password-fd the password is asked for on the terminal.\n",
    {
        {"copies-to", 'o', TArgument::Required, "DIR", "keep the containers, write the files into DIR"},
        kPasswordFileOption,
        kPasswordFdOption,
    }};

int Decrypt(const TParsedArguments& arguments)
{
    TCryptOptions options;
    TPasswordSource passwordSource;
    std::optional<std::string> copiesTo;
    // TakePasswordOption consumes the password options first. A repeated --copies-to keeps its
    // last value.
    for (const auto& [name, value] : arguments.options) {
        if (TakePasswordOption(name, value, passwordSource))
            continue;
        if (name == "copies-to")
            copiesTo = *value;
    }
    if (arguments.operands.empty())
        throw EUsageError("no containers or folders given");

    // The password is read before the session starts. When none is obtained, the run ends without
    // touching any file, with status 0 unless the interrupt flag is set.
    const std::optional<std::string> password = ReadPassword(passwordSource, TPasswordPurpose::Decrypt);
    TSession session(kDecrypt.name, arguments.quiet);
    if (!password)
        return session.ExitStatus();
    SetTypedPassword(options, *password);
    // Without --copies-to the containers themselves are replaced by the restored files; with it
    // they stay and the files go to the folder.
    options.originals = !copiesTo.has_value();
    // The output folder is created before listing, so it exists even when no container is found.
    if (copiesTo)
        options.outputFolder = PreparedOutputFolder("copies-to", *copiesTo);

    // Folders are allowed and read for "*.dvc", so the refusal text is never used.
    const std::vector<std::string> files = ListEntries(arguments.operands, "*.dvc", true, "", session);
    TCryptRunHooks hooks;
    hooks.beforeRow = [&](std::size_t index) { session.StartItem(index, files.size(), files[index]); };
    // Each finished row is passed to ReportCryptRow, which counts a failure and prints a warning.
    hooks.afterRow = [&](std::size_t index, const TCryptRowOutcome& outcome) {
        ReportCryptRow(session, files[index], outcome);
    };
    const RunControl run = session.Run();
    DecryptFiles(files, options, run, hooks);
    return session.ExitStatus();
}

} // namespace

int RunDecryptCommand(int argc, char** argv)
{
    return RunCommand(kDecrypt, argc, argv, Decrypt);
}

} // namespace dorvane::cli
