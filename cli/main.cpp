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

} // namespace

int main(int argc, char** argv)
{
    InstallInterruptHandlers();
    if (argc < 2) {
        std::fprintf(stderr, "%s: missing command\nTry '%s --help'.\n", kProgramName, kProgramName);
        return kExitUsage;
    }
    const std::string first = argv[1];
    if (first == "--help" || first == "-h" || first == "help") {
        PrintProgramHelp();
        return kExitSuccess;
    }
    if (first == "--version") {
        std::printf("%s %s\n", kProgramName, DORVANE_VERSION);
        return kExitSuccess;
    }
    for (const TSubcommand& command : kSubcommands)
        if (first == command.name)
            return command.run(argc - 1, argv + 1);
    std::fprintf(stderr, "%s: unknown command '%s'\nTry '%s --help'.\n", kProgramName, first.c_str(), kProgramName);
    return kExitUsage;
}
