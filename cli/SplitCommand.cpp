// dorvane-cli split: files into numbered raw .dvp parts.

#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "split/engine/PartSize.h"
#include "split/engine/Splitter.h"

namespace dorvane::cli {

namespace {

// The split command's table: its name, operand pattern, summary, long help and the two options
// "size" and "output". Split looks these options up by their long names, and the table is handed
// to RunCommand together with Split.
const TCommandDef kSplit = {
    "split",
    "FILE|FOLDER...",
    "Cut files into numbered parts NAME.01.dvp, NAME.02.dvp, ...",
    "SIZE is one of the window's presets - disc (1457664 bytes, the default), cd74, cd80,\n"
    "cd90, cd99, iso, dvd26, dvd47 - or an own size: a number with an optional unit B, KB,\n"
    "MB or GB (1 KB = 1024 bytes). A file not larger than one part is not split.\n"
    "A folder stands for every file below it. Parts go to DIR (default: the current folder).\n"
    "A file that fails, changes while it is read, or is stopped by Ctrl-C leaves no parts;\n"
    "a second file of the same name in one run fails instead of mixing its parts in.\n",
    {
        {"size", 's', TArgument::Required, "SIZE", "part size: a preset or an own size"},
        {"output", 'o', TArgument::Required, "DIR", "folder of the parts (created when missing)"},
    }};

// Kept in the same order as kPresetPartSizes, because ParsePartSize maps the name at index i to
// the size at index i. Both lists must change together, and "disc" must stay first since Split's
// default is index 0.
const std::vector<std::string> kPresets = {"disc", "cd74", "cd80", "cd90", "cd99", "iso", "dvd26", "dvd47"};

std::int64_t ParsePartSize(const std::string& text)
{
    // Preset names match exactly and are case-sensitive, so "DVD47" is not a preset. It falls
    // through to the own-size parse and fails there on its unit.
    for (std::size_t i = 0; i < kPresets.size(); ++i)
        if (text == kPresets[i])
            return kPresetPartSizes[i];
    TPartSizeChoice choice;
    choice.preset = TSplitPreset::Own;
    std::size_t digits = 0;
    // The leading digits are the number and everything after them is the unit. For example,
    // "700MB" gives "700" and "MB". "1.5GB" leaves ".5GB" as the unit and "700 MB" leaves " MB",
    // and both are rejected below.
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    choice.ownText = text.substr(0, digits);
    std::string unit = text.substr(digits);
    // The unit is upper-cased, so "mb", "Mb" and "MB" are all accepted.
    for (char& c : unit)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (unit.empty() || unit == "B" || unit == "BYTES")
        choice.ownUnit = TSizeUnit::Bytes;
    else if (unit == "K" || unit == "KB")
        choice.ownUnit = TSizeUnit::KB;
    else if (unit == "M" || unit == "MB")
        choice.ownUnit = TSizeUnit::MB;
    else if (unit == "G" || unit == "GB")
        choice.ownUnit = TSizeUnit::GB;
    else
        throw EUsageError("--size: unknown preset or unit in '" + text + "'");
    // SelectedPartSize scales the number by the unit; Valid() rejects the results named in the
    // message below.
    const TPartSize size = SelectedPartSize(choice);
    if (!size.Valid())
        throw EUsageError("--size: '" + text + "' is not a whole number of bytes above 0 that fits 64 bits");
    return size.bytes;
}

int Split(const TParsedArguments& arguments)
{
    // The disc preset, the documented default.
    std::int64_t partSize = kPresetPartSizes[0];
    std::string output = ".";
    // Options are handled in the order given, so with a repeated --size the last one wins. Each
    // value is still parsed when it is seen, so an invalid earlier value throws even if a later
    // one is valid.
    for (const auto& [name, value] : arguments.options) {
        if (name == "size")
            partSize = ParsePartSize(*value);
        else if (name == "output")
            output = *value;
    }
    if (arguments.operands.empty())
        throw EUsageError("no files given");
    // The output folder is prepared before any operand is expanded, so a bad DIR fails before any
    // file is touched.
    const std::string outputFolder = PreparedOutputFolder("output", output);

    TSession session(kSplit.name, arguments.quiet);
    const std::vector<std::string> files = ListEntries(arguments.operands, "*.*", true, "", session);
    SplitFiles(files, outputFolder, partSize, session.Run(), session.RowHooks(files));
    // The exit status comes from the session after every listed file has gone through SplitFiles.
    return session.ExitStatus();
}

} // namespace

int RunSplitCommand(int argc, char** argv)
{
    return RunCommand(kSplit, argc, argv, Split);
}

} // namespace dorvane::cli
