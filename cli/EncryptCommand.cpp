// dorvane-cli encrypt: files and folders into .dvc containers, as the
// window's encrypt direction does with the ticked files of its tree.

#include "app/engine/FolderEnumerator.h"
#include "app/engine/Settings.h"
#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "cli/CryptReport.h"
#include "cli/Password.h"
#include "crypto/container/CompressionMethod.h"
#include "shredder/engine/FileShredder.h"

#include <cstdio>

namespace dorvane::cli {

namespace {

// Turns the encrypt subcommand's command line into crypt options and runs the encryption engine
// over every file the operands expand to. RunEncryptCommand hands kEncrypt and Encrypt to
// RunCommand. Encrypt starts from the settings file's method, deletion type and format, lets each
// option override them in command-line order, then reads and checks the password. It then collects
// the files and calls EncryptFiles, whose per-row hooks report each file through the session. The
// word lists below become numeric option fields by their position, so their order carries meaning.
const TCommandDef kEncrypt = {
    "encrypt",
    "FILE|FOLDER...",
    "Encrypt files into password-protected .dvc containers (AES, compressed first).",
    "A folder stands for every file below it. By default each file is replaced by its\n"
    "container NAME.dvc and the original is deleted as the settings' deletion method says;\n"
    "with --copies-to the originals stay and the containers go to DIR. An existing\n"
    "container of the output name is never replaced unless --overwrite is given.\n"
    "Without --password-file or --password-fd the password is asked for twice on the terminal.\n"
    "The password may use only characters of Windows-1252 (the container format's\n"
    "character set); others would all become '?'.\n"
    "\nMETHOD is a number 0..9 of the method table, or TYPE[:PRIORITY] with TYPE one of\n"
    "none, zlib, bzip2, ppm and PRIORITY one of speed, size, balanced (default: the\n"
    "settings' priority). Without --method the settings' compression is used.\n"
    "\n--format sealed writes the sealed format (password stretched with Argon2id, every\n"
    "record authenticated with AES-256-GCM); decrypt reads both formats.\n",
    {
        {"copies-to", 'o', TArgument::Required, "DIR", "keep the originals, write the containers into DIR"},
        {"method", 'm', TArgument::Required, "METHOD", "compression method (see below)"},
        {"format", 0, TArgument::Required, "FORMAT",
         "container format: compatible (.dvc 4.02, the default unless the settings say sealed) or sealed"},
        {"delete", 0, TArgument::Required, "HOW",
         "how originals are deleted: plain, low (1 pass), normal (3 passes), high (7 passes)"},
        {"overwrite", 0, TArgument::None, nullptr, "replace an existing container of the output name"},
        kPasswordFileOption,
        kPasswordFdOption,
    }};

// The method table's names, in CompressionType and CompressionPriority order.
const std::vector<std::string> kCompressionTypes = [] {
    // Built once during static initialisation from CompressionFamilies(), so the index ParseChoice
    // returns for a word is that family's position, and ParseMethod passes it on as the
    // compression type.
    std::vector<std::string> names;
    for (const TCompressionFamilyRow& family : CompressionFamilies())
        names.emplace_back(family.commandName);
    return names;
}();
// Copied into a vector because ParseChoice takes one; the index it returns is passed to
// MethodFromSettings as the priority.
const std::vector<std::string> kPriorities(CompressionPriorityNames().begin(), CompressionPriorityNames().end());
// The matched index 0..3 is stored directly in options.deletionType, the same field
// settings.DeletionType fills, so this order must follow that numbering.
const std::vector<std::string> kDeletions = {"plain", "low", "normal", "high"};
// Index 1 means sealed, matching the ContainerFormat == 1 test in Encrypt.
const std::vector<std::string> kFormats = {"compatible", "sealed"};

// A leading digit selects a method-table entry directly, checked against 0..kMethodCount-1, so "7"
// gives 7 and "12" is refused. Otherwise the text is TYPE or TYPE:PRIORITY: "bzip2:size" becomes
// the indices of bzip2 and size, and "zlib" alone takes the settings' priority. Words must match
// exactly, so "Zlib" fails.
int ParseMethod(const std::string& text, const TSettings& settings)
{
    if (!text.empty() && text[0] >= '0' && text[0] <= '9')
        return static_cast<int>(ParseCount("method", text, 0, kMethodCount - 1));
    // Without a colon, npos makes substr(0, colon) the whole text.
    const std::size_t colon = text.find(':');
    const int type = static_cast<int>(ParseChoice("method", text.substr(0, colon), kCompressionTypes));
    const int priority = colon == std::string::npos
                             ? settings.CompressionPriority
                             : static_cast<int>(ParseChoice("method", text.substr(colon + 1), kPriorities));
    return MethodFromSettings(type, priority);
}

// Settings give the defaults and options override them; when an option is repeated, the last
// occurrence wins because the loop assigns in order.
int Encrypt(const TParsedArguments& arguments)
{
    const TSettings settings = ReadSettingsFile(SettingsFilePath());
    TCryptOptions options;
    options.method = MethodFromSettings(settings.CompressionType, settings.CompressionPriority);
    options.deletionType = settings.DeletionType;
    // Any ContainerFormat other than 1 means the compatible format unless --format says sealed.
    options.sealed = settings.ContainerFormat == 1;
    TPasswordSource passwordSource;
    std::optional<std::string> copiesTo;
    for (const auto& [name, value] : arguments.options) {
        // Password options are taken first, so they never reach the chain below.
        if (TakePasswordOption(name, value, passwordSource))
            continue;
        // Dereferencing value relies on these options being declared Required; overwrite, declared
        // None, never reads it.
        if (name == "copies-to")
            copiesTo = *value;
        else if (name == "method")
            options.method = ParseMethod(*value, settings);
        else if (name == "format")
            options.sealed = ParseChoice(name, *value, kFormats) == 1;
        else if (name == "delete")
            options.deletionType = static_cast<int>(ParseChoice(name, *value, kDeletions));
        else if (name == "overwrite")
            options.overwriteExisting = true;
    }
    // Checked after the option loop, so a bad option value is reported before a missing operand.
    if (arguments.operands.empty())
        throw EUsageError("no files or folders given");

    // The password is read before any file is touched. It comes back empty only when the terminal
    // prompt is interrupted.
    const std::optional<std::string> password = ReadPassword(passwordSource, TPasswordPurpose::Encrypt);
    // Only the compatible format gets this character check; a sealed container takes any password
    // ReadPassword accepted.
    if (password && !options.sealed && !PasswordFitsCompatibleFormat(*password))
        throw EUsageError("the password contains characters outside Windows-1252, which the container format "
                          "cannot keep apart (they would all become '?')");
    // Created before the interrupted-prompt return, so that case ends with the session's exit
    // status instead of a usage error.
    TSession session(kEncrypt.name, arguments.quiet);
    if (!password)
        return session.ExitStatus();
    SetTypedPassword(options, *password);
    // Without --copies-to the originals are replaced and deleted as deletionType says; with it
    // they stay and the prepared DIR becomes the output folder.
    options.originals = !copiesTo.has_value();
    if (copiesTo)
        options.outputFolder = PreparedOutputFolder("copies-to", *copiesTo);

    std::vector<std::string> files;
    // The same RunControl goes to both collection and encryption, so both see its cancel test.
    const RunControl run = session.Run();
    session.Bar().SetLabel("collecting files");
    ExpandTreeSelection(TreeEntries(arguments.operands, session), "*.*", true, run,
                        [&files](const std::string& path) { files.push_back(path); });

    TFileShredder shredder;
    TCryptRunHooks hooks;
    // The hooks capture files and session by reference, and index is a row in files. Both are
    // locals that outlive EncryptFiles, and files is complete before it starts.
    hooks.beforeRow = [&](std::size_t index) { session.StartItem(index, files.size(), files[index]); };
    hooks.afterRow = [&](std::size_t index, const TCryptRowOutcome& outcome) {
        ReportCryptRow(session, files[index], outcome);
    };
    EncryptFiles(files, options, run, hooks, shredder);
    return session.ExitStatus();
}

} // namespace

// Entry point of the subcommand; argv[0] is the subcommand's name, as ParseArguments expects.
int RunEncryptCommand(int argc, char** argv)
{
    return RunCommand(kEncrypt, argc, argv, Encrypt);
}

} // namespace dorvane::cli
