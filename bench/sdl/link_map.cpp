#include "link_map.h"

#include <fstream>
#include <regex>

namespace sdlbench {

namespace {

// Only the sections of the loaded image; the loader's tables and the debug
// and attribute sections are the same whatever the libraries are.
std::uint64_t* bucket(PlacedBytes& bytes, const std::string& outputSection) {
    if (outputSection == ".text")
        return &bytes.text;
    if (outputSection == ".data")
        return &bytes.data;
    if (outputSection == ".bss")
        return &bytes.bss;
    return nullptr;
}

} // namespace

std::optional<MapContents> readLinkMap(const std::filesystem::path& map) {
    std::ifstream in(map);
    if (!in)
        return std::nullopt;
    // An output section starts in column 0; an input section is indented by
    // one space, and ld moves its address and size to the next line when the
    // section's name is long.
    static const std::regex outputLine(R"(^(\.[^\s]+)(\s.*)?$)");
    static const std::regex inputLine(
        R"(^ ([^\s]+)\s+0x[0-9a-fA-F]+\s+0x([0-9a-fA-F]+)(\s+(.*))?$)");
    static const std::regex inputName(R"(^ ([^\s]+)$)");
    static const std::regex continuation(R"(^\s+0x[0-9a-fA-F]+\s+0x([0-9a-fA-F]+)(\s+(.*))?$)");

    MapContents contents;
    std::string line;
    bool inMemoryMap = false;
    bool pendingInput = false;
    std::string outputSection;
    std::smatch m;
    auto add = [&](const std::string& sizeHex, const std::string& file) {
        PlacedBytes& bytes = contents[file];
        if (auto* field = bucket(bytes, outputSection))
            *field += std::stoull(sizeHex, nullptr, 16);
    };
    while (std::getline(in, line)) {
        if (!inMemoryMap) {
            inMemoryMap = line.rfind("Linker script and memory map", 0) == 0;
            continue;
        }
        if (pendingInput) {
            pendingInput = false;
            if (std::regex_match(line, m, continuation)) {
                add(m[1], m[3]);
                continue;
            }
        }
        if (std::regex_match(line, m, outputLine)) {
            outputSection = m[1];
        } else if (std::regex_match(line, m, inputLine)) {
            // "*fill*" padding and the words the script writes have no file.
            add(m[2], m[1] == "*fill*" ? std::string() : std::string(m[4]));
        } else if (std::regex_match(line, m, inputName)) {
            pendingInput = true;
        }
    }
    return contents;
}

} // namespace sdlbench
