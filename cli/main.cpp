// dorvane-cli: the tools of the Dorvane window on the command line, over the
// same engines.

#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace dorvane::cli;

// Lists every entry of kSubcommands with its name padded to nine columns, so the summaries line
// up.
void PrintProgramHelp()
{
    std::printf("Usage: %s COMMAND [OPTION]... [OPERAND]...\n"
                "The file tools of Dorvane on the command line.\n\nCommands:\n",
                kProgramName);
    for (const TSubcommand& command : kSubcommands)
        std::printf("  %-9s %s\n", command.name, command.summary);
    std::printf("\nOptions:\n"
                "  -h, --help     show this help and exit\n"
                "      --version  show the version and exit\n\n"
                "'%s COMMAND --help' describes a command. Defaults follow the window's settings\n"
                "(the settings file under $XDG_CONFIG_HOME/Velbrook/).\n",
                kProgramName);
}

// The man page dorvane-cli(1), made at build time from the tables the help
// texts come from (hidden argument --roff-manual).
int PrintManualPage()
{
    // The program name is escaped once for roff and reused in the header, NAME and SYNOPSIS lines.
    const std::string name = RoffEscaped(kProgramName);
    std::printf(".TH DORVANE\\-CLI 1 \"\" \"%s %s\" \"User Commands\"\n"
                ".SH NAME\n%s \\- the file tools of Dorvane on the command line\n"
                ".SH SYNOPSIS\n\\fB%s\\fR \\fICOMMAND\\fR [\\fIOPTION\\fR]... [\\fIOPERAND\\fR]...\n.br\n"
                "\\fB%s\\fR \\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR\n"
                ".SH DESCRIPTION\n"
                "The tools of the Dorvane window run without it, over the same engines:\n",
                name.c_str(), DORVANE_VERSION, name.c_str(), name.c_str(), name.c_str());
    for (const TSubcommand& command : kSubcommands)
        std::printf(".TP\n.B %s\n%s\n", RoffEscaped(command.name).c_str(), RoffEscaped(command.summary).c_str());
    std::printf(".PP\nDefaults follow the window's settings. Passwords come from a prompt without echo,\n"
                "a file or a file descriptor, never from the command line.\n"
                ".SH OPTIONS\n.TP\n\\fB\\-h\\fR, \\fB\\-\\-help\\fR\nshow the help and exit\n"
                ".TP\n\\fB\\-\\-version\\fR\nshow the version and exit\n"
                ".SH COMMANDS\n");
    // Flushing before and after each command's section keeps the page's parts in order, whatever
    // buffer the command writes through.
    std::fflush(stdout);
    for (const TSubcommand& command : kSubcommands) {
        std::string commandName = command.name;
        std::string argument = kManualSectionArgument;
        // Each command is invoked as a normal dispatch would do it, with argc 2 and the argv
        // {name, kManualSectionArgument}, so that it prints its own section. The first command
        // that does not return kExitSuccess stops the page with kExitUsage.
        char* arguments[] = {commandName.data(), argument.data(), nullptr};
        if (command.run(2, arguments) != kExitSuccess)
            return kExitUsage;
        std::fflush(stdout);
    }
    std::printf(".SH \"EXIT STATUS\"\n%s"
                ".SH FILES\n.TP\n.I $XDG_CONFIG_HOME/Velbrook/Dorvane.conf\n"
                "the settings of the window (usually \\fI~/.config/Velbrook/Dorvane.conf\\fR), read for the defaults\n"
                ".SH \"SEE ALSO\"\n"
                "The manual of the window, \\fIdorvane.pdf\\fR, in /usr/share/doc/dorvane/.\n",
                RoffEscaped(ExitStatusHelp()).c_str());
    // Reports kExitSomeFailed if stdout is in an error state or the final flush fails, so a page
    // truncated by a failed write is not taken as a success.
    return std::ferror(stdout) != 0 || std::fflush(stdout) != 0 ? kExitSomeFailed : kExitSuccess;
}

} // namespace

int main(int argc, char** argv)
{
    // Installed before anything else, so Ctrl-C is handled for every command.
    InstallInterruptHandlers();
    if (argc < 2) {
        std::fprintf(stderr, "%s: missing command\nTry '%s --help'.\n", kProgramName, kProgramName);
        return kExitUsage;
    }
    const std::string first = argv[1];
    // Program-level switches are recognised only as the first argument; "dorvane-cli split --help"
    // goes to the split command instead. The bare word "help" also counts.
    if (first == "--help" || first == "-h" || first == "help") {
        PrintProgramHelp();
        return kExitSuccess;
    }
    // Hidden switch that prints the man page, not listed in the help.
    if (first == "--roff-manual")
        return PrintManualPage();
    if (first == "--version") {
        std::printf("%s %s\n", kProgramName, DORVANE_VERSION);
        return kExitSuccess;
    }
    // Command names match exactly. Passing argv + 1 and argc - 1 lets the command see its own name
    // as argv[0].
    for (const TSubcommand& command : kSubcommands)
        if (first == command.name)
            return command.run(argc - 1, argv + 1);
    std::fprintf(stderr, "%s: unknown command '%s'\nTry '%s --help'.\n", kProgramName, first.c_str(), kProgramName);
    return kExitUsage;
}
