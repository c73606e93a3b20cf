#include "vandro/sim/drive.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace vandro::sim {

namespace fs = std::filesystem;

namespace {

bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

} // namespace

std::string latin1ToUtf8(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string utf8ToLatin1(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = text[i];
        unsigned length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        if (i + length > text.size())
            length = static_cast<unsigned>(text.size() - i);
        if (length == 1) {
            out.push_back(static_cast<char>(c));
        } else if (length == 2) {
            const unsigned code = ((c & 0x1F) << 6) | (text[i + 1] & 0x3F);
            out.push_back(code <= 0xFF ? static_cast<char>(code) : '?');
        } else {
            out.push_back('?');
        }
        i += length;
    }
    return out;
}

Drive::Drive(fs::path folder, std::string folderName)
    : folder_(std::move(folder)), folderName_(std::move(folderName)) {
    std::error_code ec;
    canonicalFolder_ = fs::weakly_canonical(fs::absolute(folder_, ec), ec);
}

std::string Drive::guestPathOf(const std::string& fileName) const {
    return "A:\\" + folderName_ + "\\" + utf8ToLatin1(fileName);
}

std::optional<std::vector<std::string>> Drive::components(std::string_view path) const {
    std::vector<std::string> parts;
    if (path.size() >= 2 && path[1] == ':') {
        if (std::tolower(static_cast<unsigned char>(path[0])) != 'a')
            return std::nullopt;
        path.remove_prefix(2);
    } else if (path.empty() || (path[0] != '\\' && path[0] != '/')) {
        // A relative name starts in the module's folder.
        parts.push_back(folderName_);
    }
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (parts.empty())
                return std::nullopt;
            parts.pop_back();
            continue;
        }
        if (part.find('\0') != std::string_view::npos)
            return std::nullopt;
        parts.emplace_back(part);
    }
    return parts;
}

fs::path Drive::matchCase(const fs::path& dir, const std::string& name) const {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(dir / name, ec)))
        return dir / name;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (sameLetters(candidate, name))
            return it->path();
    }
    return dir / name;
}

bool Drive::insideFolder(const fs::path& host) const {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(host, ec);
    if (ec)
        return false;
    auto a = canonicalFolder_.begin(), b = real.begin();
    for (; a != canonicalFolder_.end(); ++a, ++b)
        if (b == real.end() || *a != *b)
            return false;
    return true;
}

std::optional<Drive::Place> Drive::resolve(std::string_view path) const {
    auto parts = components(path);
    if (!parts)
        return std::nullopt;
    if (parts->empty())
        return Place{folder_, true, false};
    if (!sameLetters((*parts)[0], folderName_))
        return std::nullopt;
    fs::path host = folder_;
    for (size_t i = 1; i < parts->size(); ++i)
        host = matchCase(host, latin1ToUtf8((*parts)[i]));
    if (!insideFolder(host))
        return std::nullopt;
    return Place{host, false, parts->size() == 1};
}

} // namespace vandro::sim
