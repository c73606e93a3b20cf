// Name resolution: a relative name is taken relative to the module's
// directory, every separator becomes the firmware's '\', and "." and ".."
// components between separators are folded away.
#include "runtime/file.h"
#include "runtime/heap.h"

#include <stdio.h>
#include <string.h>

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// True when text[at] is a separator followed by exactly `dots` and another separator.
bool dotComponentAt(const char* text, size_t at, const char* dots) {
    size_t length = strlen(dots);
    return text[at] == '\\' && strncmp(text + at + 1, dots, length) == 0 &&
           text[at + 1 + length] == '\\';
}

void cut(char* text, size_t from, size_t to) {
    memmove(text + from, text + to, strlen(text + to) + 1);
}

// Folds "\.\" into "\" and "\prev\..\" into "\", left to right, including the
// occurrences that earlier cuts bring into place.
void normalise(char* text) {
    for (char* c = text; *c != '\0'; ++c)
        if (*c == '/')
            *c = '\\';
    size_t at = 0;
    while (text[at] != '\0') {
        if (dotComponentAt(text, at, ".")) {
            cut(text, at, at + 2);
        } else if (dotComponentAt(text, at, "..")) {
            size_t start = at;
            while (start > 0 && text[start - 1] != '\\')
                --start;
            // The previous component goes with its own leading separator.
            if (start > 0)
                --start;
            cut(text, start, at + 3);
            at = start;
        } else {
            ++at;
        }
    }
}

} // namespace

extern "C" char* _file_path(const char* inPath) {
    if (inPath == nullptr || isSeparator(inPath[0]))
        return nullptr;
    const char* directory = _app_path != nullptr ? _app_path : "";
    size_t size = strlen(directory) + strlen(inPath) + 3;
    auto* path = static_cast<char*>(_malloc(size));
    if (path == nullptr)
        return nullptr;
    if (inPath[0] != '\0' && inPath[1] == ':')
        snprintf(path, size, "%s", inPath);
    else
        snprintf(path, size, "%s%s", directory, inPath);
    normalise(path);
    auto* shrunk = static_cast<char*>(_realloc(path, strlen(path) + 1));
    return shrunk != nullptr ? shrunk : path;
}
