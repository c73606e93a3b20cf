// modpost IMAGE: finishes a freshly linked module in place (OS/ABI byte, header flags).
#include "file.h"
#include "modimage/image.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: modpost IMAGE\n";
        return 2;
    }
    auto file = modimage::loadFile(argv[1]);
    if (!file) {
        std::cerr << "modpost: cannot read " << argv[1] << "\n";
        // Read, format and write failures all exit 1; only wrong usage exits 2.
        return 1;
    }
    std::string error;
    if (!modimage::finishHeader(*file, error)) {
        std::cerr << "modpost: " << argv[1] << ": " << error << "\n";
        return 1;
    }
    // The whole buffer is written back over IMAGE with truncation; only the OS/ABI byte and the
    // flags word differ from what was read.
    if (!modimage::saveFile(argv[1], *file)) {
        std::cerr << "modpost: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
