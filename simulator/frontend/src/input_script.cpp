/*
 * Parses the input script text that formatHelp describes into a list of changes ordered by
 * strictly rising time, and answers what is held at any virtual time. LineParser splits each line
 * into words, strips comments, reads the time and the held buttons, and prefixes any error with
 * the origin and line number. InputScript keeps the changes sorted, so at and nextChangeAfter can
 * find their answer with a binary search.
 */
#include "vandro/frontend/input_script.h"

#include "vandro/frontend/error.h"
#include "vandro/frontend/file_bytes.h"
#include "vandro/frontend/time_text.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace vandro::frontend {

namespace {

constexpr std::string_view kQuitToken = "QUIT";
constexpr std::string_view kTouchToken = "TOUCH";

bool isSpace(char c) {
    // Newline is left out because the text has already been split at newlines.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::vector<std::string_view> tokens(std::string_view line) {
    // Everything from the first '#' on is a comment.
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

// Case-insensitive match; the token must be given in upper case.
bool isWord(std::string_view word, std::string_view token) {
    if (word.size() != token.size())
        return false;
    return std::equal(word.begin(), word.end(), token.begin(), [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == b;
    });
}

// "X,Y" in whole panel pixels; nullopt for anything else.
std::optional<int> number(std::string_view digits) {
    // At most four digits, so the value cannot overflow, and empty text is rejected.
    if (digits.empty() || digits.size() > 4)
        return std::nullopt;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Reads "100,80" as x 100 and y 80; without a comma y is missing and the place is rejected, as are
// values past the panel size.
TouchPoint touchAt(std::string_view place) {
    const size_t comma = place.find(',');
    const auto x = number(place.substr(0, comma));
    const auto y = comma == std::string_view::npos ? std::nullopt : number(place.substr(comma + 1));
    if (!x || !y || *x >= TouchPoint::kWidth || *y >= TouchPoint::kHeight) {
        throw Error("bad touch place '" + std::string(place) +
                    "': X,Y in panel pixels, X 0 to 319 and Y 0 to 239");
    }
    TouchPoint touch;
    touch.pressed = true;
    touch.x = static_cast<uint16_t>(*x);
    touch.y = static_cast<uint16_t>(*y);
    return touch;
}

// Reads one line's buttons; throws Error with the bare message.
InputState stateOf(const std::vector<std::string_view>& words) {
    InputState state;
    // A lone "-" after the time means nothing held; a time with no words after it also yields an
    // empty state, because the loop does not run.
    if (words.size() == 2 && words[1] == "-")
        return state;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (word == "-")
            throw Error("'-' means no buttons and stands alone on its line");
        if (isWord(word, kQuitToken)) {
            state.quit = true;
        } else if (isWord(word, kTouchToken)) {
            if (state.touch.pressed)
                throw Error("one TOUCH a line: the panel is touched at one place");
            if (i + 1 == words.size())
                throw Error("TOUCH needs its place after it, X,Y in panel pixels");
            // TOUCH consumes the next word as its place.
            state.touch = touchAt(words[++i]);
        } else if (auto bit = keyBit(word)) {
            // keyBit gives a bit index in the key-status word; each named button sets its bit.
            state.status |= 1u << *bit;
        } else {
            throw Error("unknown button '" + std::string(word) +
                        "' (known: A B X Y L R START SELECT UP DOWN LEFT RIGHT, BIT0 to "
                        "BIT31, QUIT, TOUCH X,Y)");
        }
    }
    return state;
}

class LineParser {
  public:
    explicit LineParser(std::string_view origin) : origin_(origin) {}

    void parse(std::string_view line) {
        // Counts every line, blank or comment-only ones too, so that reported numbers match the
        // file.
        ++number_;
        const auto words = tokens(line);
        if (words.empty())
            return;
        try {
            add(words);
        } catch (const Error& e) {
            // Prefixes errors from the line's content with, e.g., "moves.txt:7: ".
            throw Error(where() + e.what());
        }
    }

    std::vector<InputScript::Change> take() { return std::move(changes_); }

  private:
    void add(const std::vector<std::string_view>& words) {
        const uint64_t time = parseTime(words[0]);
        // Times must rise strictly from one line to the next.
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

// Comparator for upper_bound: a time sorts before any change that happens later.
bool earlier(uint64_t time, const InputScript::Change& c) {
    return time < c.time;
}

} // namespace

// Changes built directly are held to the same strictly rising order as parsed ones.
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
        // The last line may lack a newline; a final newline leaves no empty line behind.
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
           "press, however long it is held; or TOUCH X,Y, the finger on the touch\n"
           "panel at X,Y in panel pixels (0..319, 0..239): a line with TOUCH puts\n"
           "it down or moves it there, a line without lifts it.\n"
           "TIME: virtual time since start, 1.5s, 250ms, 16667us or a plain number\n"
           "of milliseconds; times increase from line to line. Example:\n"
           "  0.5s  A        # press A\n"
           "  600ms -        # let go\n"
           "  2s    UP A\n"
           "  2.5s  TOUCH 100,80   # touch the panel\n"
           "  2.6s  TOUCH 120,80   # drag to the right\n"
           "  2.7s  -              # lift the finger\n"
           "  3s    QUIT\n";
}

InputState InputScript::at(uint64_t microseconds) const {
    // upper_bound finds the first change after the time, so the change before it is in effect:
    // with changes at 500000 and 600000, at(600000) gives the second and at(100) gives the empty
    // state.
    auto next = std::upper_bound(changes_.begin(), changes_.end(), microseconds, earlier);
    return next == changes_.begin() ? InputState{} : std::prev(next)->state;
}

uint64_t InputScript::nextChangeAfter(uint64_t microseconds) const {
    // Strictly after: nextChangeAfter(500000) with changes at 500000 and 600000 gives 600000, and
    // kNever follows the last change.
    auto next = std::upper_bound(changes_.begin(), changes_.end(), microseconds, earlier);
    return next == changes_.end() ? kNever : next->time;
}

} // namespace vandro::frontend
