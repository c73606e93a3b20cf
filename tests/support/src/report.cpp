/*
 * Parses one flat JSON object into a map from key to value text with a small Reader that walks the
 * string by position. parse stores texts unquoted and other values as written, marking text keys
 * in texts_. The getters read that map, and number uses texts_ to refuse texts that look like
 * numbers.
 */
#include "sim_support/report.h"

#include "sim_support/files.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace sim_support {

namespace {

class Reader {
  public:
    // The Reader keeps a reference, so the text must outlive it.
    explicit Reader(const std::string& text) : text_(text) {}

    bool take(char c) {
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!take(c))
            fail(std::string("expected '") + c + "'");
    }
    std::string string() {
        expect('"');
        std::string out;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            char c = text_[pos_++];
            if (c == '\\' && pos_ < text_.size()) {
                const char e = text_[pos_++];
                c = e == 'n' ? '\n' : e == 't' ? '\t' : e;
            }
            out += c;
        }
        expect('"');
        return out;
    }
    // A bare value: number, true, false or null.
    std::string word() {
        skipSpace();
        const size_t start = pos_;
        // A word runs to the next comma, brace or space with its content unchecked; a value such
        // as 1x is kept and only number() turns it down.
        while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '}' &&
               !std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
        if (pos_ == start)
            fail("expected a value");
        return text_.substr(start, pos_ - start);
    }
    char peek() {
        skipSpace();
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }
    bool atEnd() {
        skipSpace();
        return pos_ == text_.size();
    }
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error("report: " + what + " at offset " + std::to_string(pos_));
    }

  private:
    void skipSpace() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
    }

    const std::string& text_;
    size_t pos_ = 0;
};

} // namespace

Report Report::parse(const std::string& json) {
    Report report;
    Reader in(json);
    in.expect('{');
    // An immediate '}' accepts the empty object; otherwise pairs are read while commas follow, so
    // a trailing comma fails at the string that should follow it.
    if (!in.take('}')) {
        do {
            const std::string key = in.string();
            in.expect(':');
            if (in.peek() == '"') {
                report.values_[key] = in.string();
                report.texts_.insert(key);
            } else if (in.peek() == '{' || in.peek() == '[') {
                in.fail("nested value for '" + key + "'");
            } else {
                report.values_[key] = in.word();
            }
        } while (in.take(','));
        in.expect('}');
    }
    if (!in.atEnd())
        in.fail("text after the object");
    return report;
}

Report Report::load(const std::filesystem::path& path) {
    try {
        // A missing file reads as empty text, which fails at the first '{' and so also yields an
        // empty report.
        return parse(readFile(path));
    } catch (const std::runtime_error&) {
        return Report();
    }
}

std::optional<double> Report::number(const std::string& key) const {
    const auto found = values_.find(key);
    if (found == values_.end() || texts_.count(key) != 0)
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(found->second.c_str(), &end);
    if (end == found->second.c_str() || *end != '\0')
        return std::nullopt; // null, true, false
    return value;
}

int64_t Report::integer(const std::string& key) const {
    const std::optional<double> value = number(key);
    // Truncates toward zero, 2.9 to 2 and -2.9 to -2; a stored -1 reads the same as an absent key.
    return value ? static_cast<int64_t>(*value) : -1;
}

std::string Report::text(const std::string& key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? std::string() : found->second;
}

} // namespace sim_support
