// The window's per-file encrypt and decrypt steps, run from a script: the
// command-line tests check that containers move between the two front ends.
//
//   window-crypt-probe encrypt METHOD PASSWORD FILE...   (originals replaced)
//   window-crypt-probe decrypt PASSWORD CONTAINER...
// Exit status 0 when every file was done, 1 otherwise.

#include "crypto/container/CryptFileSteps.h"
#include "platform/engine/Text.h"
#include "shredder/engine/FileShredder.h"

#include <cstdlib>
#include <string>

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
    options.password = Utf8ToCp1252(argv[next++]);
    const ContainerProgress progress = [](double, bool&) {};
    TFileShredder shredder;
    int status = 0;
    for (int i = next; i < argc; ++i) {
        const TCryptFileResult result =
            encrypt ? EncryptOneFile(argv[i], options, progress, shredder) : DecryptOneFile(argv[i], options, progress);
        if (result != TCryptFileResult::Done)
            status = 1;
    }
    return status;
}
