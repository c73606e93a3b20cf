// modinspect [--quiet] IMAGE: prints a module image and checks every format rule.
// Exit status: 0 valid, 1 a rule is broken, 2 the file cannot be read as a module.
#include "file.h"
#include "modimage/image.h"
#include "print.h"

#include <iostream>

int main(int argc, char** argv) {
    bool quiet = argc == 3 && std::string(argv[1]) == "--quiet";
    if (argc != 2 && !quiet) {
        std::cerr << "usage: modinspect [--quiet] IMAGE\n";
        return 2;
    }
    std::string path = argv[argc - 1];
    auto file = modimage::loadFile(path);
    if (!file) {
        std::cerr << "modinspect: cannot read " << path << "\n";
        return 2;
    }
    std::string error;
    auto image = modimage::read(*file, error);
    if (!image) {
        std::cerr << "modinspect: " << path << ": " << error << "\n";
        return 2;
    }
    if (!quiet)
        modimage::printImage(std::cout, *image);
    modimage::printSizes(std::cout, path, *image);
    auto problems = modimage::verify(*image);
    for (const std::string& p : problems)
        std::cerr << "modinspect: " << path << ": " << p << "\n";
    return problems.empty() ? 0 : 1;
}
