#pragma once

#include "vandro/frontend/buttons.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace vandro::frontend {

// A script of button changes for headless runs and replays. Text format:
//
//   # comment (also after a line's content)
//   TIME BUTTON...
//
// Each line says: from TIME on, exactly these buttons are held. BUTTON is one
// of A B X Y L R START SELECT UP DOWN LEFT RIGHT (any case), BITn for bit n of
// the key-status word (0 to 31, for keys that are no button), or QUIT for the
// system's request to leave the module, held like a button: the module hears
// of it once each time it goes from released to held. TOUCH X,Y on a line
// puts the finger on the touch panel at X,Y (panel pixels) or moves it there;
// a line without TOUCH lifts it. A line
// with no buttons, or with "-", releases everything. TIME is virtual time
// since start-up: 1.5s, 250ms, 16667us, or a plain number of milliseconds.
// Times must increase from line to line. Before the first line nothing is held.
class InputScript {
  public:
    static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

    struct Change {
        uint64_t time; // virtual microseconds
        InputState state;
    };

    InputScript() = default;
    explicit InputScript(std::vector<Change> changes); // times must increase

    // Throws Error with "LINE: message" (prefixed by `origin:` when given).
    static InputScript parse(std::string_view text, std::string_view origin = {});
    static InputScript load(const std::string& path);

    // The format description above, for --help.
    static const char* formatHelp();

    // The buttons held at this virtual time.
    InputState at(uint64_t microseconds) const;

    // The first time after `microseconds` at which the state may change, or
    // kNever when the script has nothing more to say.
    uint64_t nextChangeAfter(uint64_t microseconds) const;

    const std::vector<Change>& changes() const { return changes_; }

  private:
    std::vector<Change> changes_;
};

// Turns keyboard samples into a script that replays exactly those changes.
// Feed it every poll (repeats of the same state are dropped); times must not
// go backwards, and a second change at the same time replaces the first.
class InputRecorder {
  public:
    void record(uint64_t microseconds, const InputState& state);

    // The script text, with a header comment.
    std::string text() const;
    void save(const std::string& path) const;

    const std::vector<InputScript::Change>& changes() const { return changes_; }

    // Drops the changes from this time on: keys that were only the way to a
    // shortcut of the simulator's (Left Ctrl, the pad's A, for Ctrl+Q).
    void forgetFrom(uint64_t microseconds);

  private:
    InputState last() const;

    std::vector<InputScript::Change> changes_;
};

} // namespace vandro::frontend
