// modinspect [--quiet] IMAGE: prints a module image and checks every format rule.
// Exit status: 0 valid, 1 a rule is broken, 2 the file cannot be read as a module.
#include "file.h"
#include "modimage/image.h"
#include "print.h"

#include <iostream>
#include <string>

namespace {

const char* const usage =
    "usage: modinspect [--quiet] IMAGE\n"
    "Prints a module image (header, segments, import and export tables, sizes)\n"
    "and checks every format rule; --quiet prints the sizes only.\n"
    "Exit status: 0 valid, 1 a rule is broken, 2 the file cannot be read as a module.\n";

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << usage;
        return 0;
    }
    // Quiet mode needs exactly two arguments with --quiet first; the image path is always the last
    // argument.
    bool quiet = argc == 3 && std::string(argv[1]) == "--quiet";
    // Rejects any other argument count and any image path starting with "-", so "modinspect
    // --verbose" or "modinspect --quiet --help" exits 2.
    if ((argc != 2 && !quiet) || std::string(argv[argc - 1]).rfind("-", 0) == 0) {
        std::cerr << usage;
        return 2;
    }
    std::string path = argv[argc - 1];
    auto file = modimage::loadFile(path);
    if (!file) {
        std::cerr << "modinspect: cannot read " << path << "\n";
        return 2;
    }
    std::string error;
    // An image that cannot be decoded exits 2; a decoded image whose rules are broken exits 1
    // further down.
    auto image = modimage::read(*file, error);
    if (!image) {
        std::cerr << "modinspect: " << path << ": " << error << "\n";
        return 2;
    }
    if (!quiet)
        modimage::printImage(std::cout, *image);
    // The sizes line is printed even in quiet mode and even when rules are broken; problems go to
    // stderr after it.
    modimage::printSizes(std::cout, path, *image);
    auto problems = modimage::verify(*image);
    for (const std::string& p : problems)
        std::cerr << "modinspect: " << path << ": " << p << "\n";
    return problems.empty() ? 0 : 1;
}
