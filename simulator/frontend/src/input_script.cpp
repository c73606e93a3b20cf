#include "vandro/frontend/input_script.h"

#include "vandro/frontend/error.h"
#include "vandro/frontend/file_bytes.h"
#include "vandro/frontend/time_text.h"

#include <algorithm>
#include <cctype>

namespace vandro::frontend {

namespace {

constexpr std::string_view kQuitToken = "QUIT";

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::vector<std::string_view> tokens(std::string_view line) {
    line = line.substr(0, line.find('#'));
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i]))
            ++i;
        size_t end = i;
        while (end < line.size() && !isSpace(line[end]))
            ++end;
        if (end > i)
            out.push_back(line.substr(i, end - i));
        i = end;
    }
    return out;
}

bool isQuit(std::string_view word) {
    if (word.size() != kQuitToken.size())
        return false;
    return std::equal(word.begin(), word.end(), kQuitToken.begin(), [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == b;
    });
}

// Reads one line's buttons; throws Error with the bare message.
InputState stateOf(const std::vector<std::string_view>& words) {
    InputState state;
    if (words.size() == 2 && words[1] == "-")
        return state;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (word == "-")
            throw Error("'-' means no buttons and stands alone on its line");
        if (isQuit(word)) {
            state.quit = true;
        } else if (auto bit = keyBit(word)) {
            state.status |= 1u << *bit;
        } else {
            throw Error("unknown button '" + std::string(word) +
                        "' (known: A B X Y L R START SELECT UP DOWN LEFT RIGHT, BIT0 to "
                        "BIT31, QUIT)");
        }
    }
    return state;
}

class LineParser {
  public:
    explicit LineParser(std::string_view origin) : origin_(origin) {}

    void parse(std::string_view line) {
        ++number_;
        const auto words = tokens(line);
        if (words.empty())
            return;
        try {
            add(words);
        } catch (const Error& e) {
            throw Error(where() + e.what());
        }
    }

    std::vector<InputScript::Change> take() { return std::move(changes_); }

  private:
    void add(const std::vector<std::string_view>& words) {
        const uint64_t time = parseTime(words[0]);
        if (!changes_.empty() && time <= changes_.back().time) {
            throw Error("time " + std::string(words[0]) + " does not come after the " +
                        formatTime(changes_.back().time) + " of an earlier line");
        }
        changes_.push_back({time, stateOf(words)});
    }

    std::string where() const {
        return (origin_.empty() ? "line " : std::string(origin_) + ":") + std::to_string(number_) +
               ": ";
    }

    std::string_view origin_;
    int number_ = 0;
    std::vector<InputScript::Change> changes_;
};

bool earlier(uint64_t time, const InputScript::Change& c) {
    return time < c.time;
}

} // namespace

InputScript::InputScript(std::vector<Change> changes) : changes_(std::move(changes)) {
    for (size_t i = 1; i < changes_.size(); ++i) {
        if (changes_[i].time <= changes_[i - 1].time)
            throw Error("input changes must come in increasing time");
    }
}

InputScript InputScript::parse(std::string_view text, std::string_view origin) {
    LineParser parser(origin);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        parser.parse(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return InputScript(parser.take());
}

InputScript InputScript::load(const std::string& path) {
    return parse(readFileBytes(path, "input script"), path);
}

const char* InputScript::formatHelp() {
    return "Input scripts: one line per change, '#' starts a comment.\n"
           "  TIME BUTTON...   from TIME on, exactly these buttons are held\n"
           "  TIME -           from TIME on, nothing is held (so is a TIME alone)\n"
           "BUTTON: A B X Y L R START SELECT UP DOWN LEFT RIGHT (any case); BIT0 to\n"
           "BIT31 for any bit of the key-status word; or QUIT, the system's request\n"
           "to leave the module, held like a button; the module is told once per\n"
           "press, however long it is held.\n"
           "TIME: virtual time since start, 1.5s, 250ms, 16667us or a plain number\n"
           "of milliseconds; times increase from line to line. Example:\n"
           "  0.5s  A        # press A\n"
           "  600ms -        # let go\n"
           "  2s    UP A\n"
           "  3s    QUIT\n";
}

InputState InputScript::at(uint64_t microseconds) const {
    auto next = std::upper_bound(changes_.begin(), changes_.end(), microseconds, earlier);
    return next == changes_.begin() ? InputState{} : std::prev(next)->state;
}

uint64_t InputScript::nextChangeAfter(uint64_t microseconds) const {
    auto next = std::upper_bound(changes_.begin(), changes_.end(), microseconds, earlier);
    return next == changes_.end() ? kNever : next->time;
}

} // namespace vandro::frontend
