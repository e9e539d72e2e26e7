// dorvane-cli decrypt: .dvc containers back into their files, as the
// window's decrypt direction does with its selection list.

#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "cli/CryptSteps.h"
#include "cli/Password.h"
#include "platform/engine/FileSystem.h"
#include "platform/engine/Text.h"

#include <cmath>

namespace dorvane::cli {

namespace {

const TCommandDef kDecrypt = {
    "decrypt",
    "FILE.dvc|FOLDER...",
    "Decrypt .dvc containers.",
    "A folder stands for every .dvc file below it. By default each container is replaced\n"
    "by the restored file (NAME.dvc gives NAME); with --copies-to the containers stay and\n"
    "the files go to DIR. An existing file of the output name is replaced only once the\n"
    "whole container has been read with the right password.\n"
    "Without --password-file or --password-fd the password is asked for on the terminal.\n",
    {
        {"copies-to", 'o', TArgument::Required, "DIR", "keep the containers, write the files into DIR"},
        kPasswordFileOption,
        kPasswordFdOption,
    }};

// The restored file is named by the container without its last four
// characters. A container that was renamed to "data.bin" would restore into
// "data" and silently replace a file of that name, so such names are refused.
bool HasContainerExtension(const std::string& path)
{
    return AsciiLower(ExtensionOf(FileNameOf(path))) == ".dvc" && FileNameOf(path).size() > 4;
}

int Decrypt(const TParsedArguments& arguments)
{
    TCryptOptions options;
    TPasswordSource passwordSource;
    std::optional<std::string> copiesTo;
    for (const auto& [name, value] : arguments.options) {
        if (TakePasswordOption(name, value, passwordSource))
            continue;
        if (name == "copies-to")
            copiesTo = *value;
    }
    if (arguments.operands.empty())
        throw EUsageError("no containers or folders given");

    const std::optional<std::string> password = ReadPassword(passwordSource, /*confirm=*/false);
    TSession session(kDecrypt.name, arguments.quiet);
    if (!password)
        return session.ExitStatus();
    options.password = PasswordBytes(*password);
    options.originals = !copiesTo.has_value();
    options.passwordUtf8 = *password; // the sealed format takes the password as typed
    if (copiesTo)
        options.outputFolder = PreparedOutputFolder("copies-to", *copiesTo);

    const std::vector<std::string> files = ListEntries(arguments.operands, "*.dvc", true, "", session);
    const ContainerProgress progress = [&session](double percent, bool& cancel) {
        session.Bar().Update(static_cast<std::int64_t>(std::nearbyint(percent)), 100);
        cancel = session.Cancelled();
    };
    for (std::size_t i = 0; i < files.size() && !session.Cancelled(); ++i) {
        session.StartItem(i, files.size(), files[i]);
        if (!HasContainerExtension(files[i])) {
            session.Fail(files[i], "the name does not end in .dvc, so there is no name for the restored file");
            continue;
        }
        const TCryptStep step = DecryptFileStep(files[i], options, progress);
        if (step.result == TCryptFileResult::Failed)
            session.Fail(files[i], step.reason);
        else if (!step.warning.empty())
            session.Warn(files[i], step.warning);
    }
    return session.ExitStatus();
}

} // namespace

int RunDecryptCommand(int argc, char** argv)
{
    return RunCommand(kDecrypt, argc, argv, Decrypt);
}

} // namespace dorvane::cli
