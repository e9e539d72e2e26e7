/*
 * Declares the entry point of each subcommand and kSubcommands, the table that pairs each
 * subcommand's name and one-line summary with its entry point. Every entry takes the process's
 * argc and argv and returns the exit status, so a caller can pick a subcommand by name and hand it
 * the command line.
 */
#pragma once
// The subcommands of dorvane-cli, one source file each.

namespace dorvane::cli {

int RunSearchCommand(int argc, char** argv);
int RunRenameCommand(int argc, char** argv);
int RunAttribCommand(int argc, char** argv);
int RunEncryptCommand(int argc, char** argv);
int RunDecryptCommand(int argc, char** argv);
int RunShredCommand(int argc, char** argv);
int RunSplitCommand(int argc, char** argv);
int RunJoinCommand(int argc, char** argv);
int RunDupesCommand(int argc, char** argv);

// One row of the table: the name the subcommand is called by, its summary line and the function
// that runs it.
struct TSubcommand {
    const char* name;
    const char* summary;
    int (*run)(int argc, char** argv);
};

// Each name here must match the name in that command's TCommandDef, since usage errors and
// messages are printed under that name.
inline constexpr TSubcommand kSubcommands[] = {
    {"search", "find files below folders by name, extension, size and date", RunSearchCommand},
    {"rename", "rename many files by rules (preview, --apply to rename)", RunRenameCommand},
    {"attrib", "set file times and the read-only, hidden, archive and system attributes", RunAttribCommand},
    {"encrypt", "encrypt files into password-protected .dvc containers", RunEncryptCommand},
    {"decrypt", "decrypt .dvc containers", RunDecryptCommand},
    {"shred", "overwrite files, rename them and delete them", RunShredCommand},
    {"split", "cut files into numbered .dvp parts", RunSplitCommand},
    {"join", "join .dvp parts into the original file", RunJoinCommand},
    {"dupes", "find files of identical content", RunDupesCommand},
};

} // namespace dorvane::cli
