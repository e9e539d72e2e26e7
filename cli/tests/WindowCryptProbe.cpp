// The window's encrypt and decrypt runs (the engine's batch the window calls),
// run from a script: the command-line tests check that containers move
// between the two front ends.
//
//   window-crypt-probe encrypt METHOD PASSWORD FILE...   (originals replaced)
//   window-crypt-probe decrypt PASSWORD CONTAINER...
// Exit status 0 when every file was done, 1 otherwise.

#include "crypto/container/CryptBatch.h"
#include "shredder/engine/FileShredder.h"

#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    using namespace dorvane;
    if (argc < 4)
        return 2;
    const std::string action = argv[1];
    const bool encrypt = action == "encrypt";
    int next = 2;
    TCryptOptions options;
    if (encrypt)
        options.method = std::atoi(argv[next++]);
    SetTypedPassword(options, argv[next++]);
    const std::vector<std::string> files(argv + next, argv + argc);
    const RunControl run;
    TFileShredder shredder;
    const TCryptRunSummary summary =
        encrypt ? EncryptFiles(files, options, run, {}, shredder) : DecryptFiles(files, options, run, {});
    return summary.successes == summary.total ? 0 : 1;
}
