/*
 * Records input changes with their virtual times, the way an input script lists them, and writes
 * them out as script text that InputScript::parse can read back. record keeps only real changes in
 * rising time order, forgetFrom drops the tail from a given time on, and text and save render the
 * list.
 */
#include "vandro/frontend/error.h"
#include "vandro/frontend/input_script.h"
#include "vandro/frontend/time_text.h"

#include <fstream>

namespace vandro::frontend {

InputState InputRecorder::last() const {
    return changes_.empty() ? InputState{} : changes_.back().state;
}

// Times must not go backwards; a state equal to the last kept one adds nothing.
void InputRecorder::record(uint64_t microseconds, const InputState& state) {
    if (!changes_.empty() && microseconds < changes_.back().time)
        throw Error("input recorded out of time order");
    // A second state at the same time replaces the first; if it matches the state before that,
    // e.g. A at 1s, nothing at 2s, then A at 2s, the entry for 2s goes away entirely.
    if (!changes_.empty() && microseconds == changes_.back().time) {
        // Only the last state at one instant is ever seen by the guest.
        changes_.pop_back();
        if (state != last())
            changes_.push_back({microseconds, state});
        return;
    }
    if (state != last())
        changes_.push_back({microseconds, state});
}

// Drops every change at or after the given time, e.g. so that recording can go on from there.
void InputRecorder::forgetFrom(uint64_t microseconds) {
    while (!changes_.empty() && changes_.back().time >= microseconds)
        changes_.pop_back();
}

std::string InputRecorder::text() const {
    std::string out = "# vandro-sim input, recorded from the window's keys and mouse\n";
    for (const auto& change : changes_) {
        std::string held = describeButtons(change.state.status);
        // QUIT and TOUCH are written after the button names, in the tokens the script parser
        // accepts.
        if (change.state.quit)
            held += held.empty() ? "QUIT" : " QUIT";
        if (change.state.touch.pressed) {
            held += held.empty() ? "" : " ";
            held += "TOUCH " + std::to_string(change.state.touch.x) + ',' +
                    std::to_string(change.state.touch.y);
        }
        // A change with nothing held is written as "-".
        out += formatTime(change.time) + ' ' + (held.empty() ? "-" : held) + '\n';
    }
    return out;
}

void InputRecorder::save(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text();
    // Closing first makes the final flush part of the error check.
    out.close();
    if (!out)
        throw Error("cannot write input recording '" + path + "'");
}

} // namespace vandro::frontend
