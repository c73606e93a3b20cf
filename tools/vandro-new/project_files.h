// The text files of a new project, with its name and the SDK filled in.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vandro_new {

struct TextFile {
    std::string path; // relative to the project's folder
    std::string text;
};

// `sdk` is the SDK that ran vandro-new: the project looks there for its
// toolchain when neither the command line nor VANDRO_SDK names another.
std::vector<TextFile> projectFiles(const std::string& name, const std::string& sdk);

} // namespace vandro_new
