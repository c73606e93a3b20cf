/*
 * Implements the fake's clock, event script, resource ledger and the FakeMedia that owns them. A
 * file-level pointer makes at most one FakeMedia current: the constructor asserts that none is set
 * and claims it, the destructor clears it, and current() asserts that one exists. The pixel format
 * is 32-bit with red, green and blue masks matching how the fake SDL_MapRGB packs colours.
 * checkRunaway watches the timeline's length so a game loop that never ends can be stopped.
 */
#include "fake_media.h"

#include <algorithm>
#include <cassert>

namespace fake {

namespace {
FakeMedia* active = nullptr;
// checkRunaway tests for equality. Entries are added one at a time, so the stop hook fires once,
// when the timeline reaches this length.
const size_t runawayLimit = 100000;
} // namespace

// A new cost replaces any earlier script for the same function.
void Clock::cost(const std::string& function, std::vector<Uint32> scripted, Uint32 steady) {
    Cost& c = costs_[function];
    c.scripted.assign(scripted.begin(), scripted.end());
    c.steady = steady;
}

// Functions without a cost leave the clock alone. For example, cost("SDL_Flip", {5, 7}, 16)
// charges 5, then 7, then 16 for every later call.
void Clock::charge(const std::string& function) {
    auto found = costs_.find(function);
    if (found == costs_.end()) {
        return;
    }
    Cost& c = found->second;
    if (c.scripted.empty()) {
        now_ += c.steady;
        return;
    }
    now_ += c.scripted.front();
    c.scripted.pop_front();
}

void EventScript::key(int step, Uint8 type, SDLKey key) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    byStep_[step].push_back(e);
}

void EventScript::other(int step, Uint8 type) {
    SDL_Event e{};
    e.type = type;
    byStep_[step].push_back(e);
}

// drains_ starts at 0, so the first drain hands out step 1's events. A step without events ends
// its drain at once; operator[] just creates an empty queue for it.
bool EventScript::poll(SDL_Event* out) {
    std::deque<SDL_Event>& due = byStep_[drains_ + 1];
    if (due.empty()) {
        drains_++;
        return false;
    }
    *out = due.front();
    due.pop_front();
    return true;
}

// Adding the same pointer again replaces its label.
void Ledger::add(const void* resource, const std::string& label) {
    live_[resource] = label;
}

bool Ledger::remove(const void* resource) {
    return live_.erase(resource) == 1;
}

std::string Ledger::labelOf(const void* resource) const {
    if (resource == nullptr) {
        return "null";
    }
    auto found = live_.find(resource);
    return found == live_.end() ? "unknown" : found->second;
}

// The map is ordered by address, so if labels repeat, the entry with the lowest address is
// returned.
const void* Ledger::find(const std::string& label) const {
    for (const auto& entry : live_) {
        if (entry.second == label) {
            return entry.first;
        }
    }
    return nullptr;
}

std::vector<std::string> Ledger::live() const {
    std::vector<std::string> labels;
    for (const auto& entry : live_) {
        labels.push_back(entry.second);
    }
    // Sorting makes the result independent of allocation addresses.
    std::sort(labels.begin(), labels.end());
    return labels;
}

FakeMedia::FakeMedia() {
    assert(active == nullptr);
    active = this;
    format.BitsPerPixel = 32;
    format.BytesPerPixel = 4;
    format.Rmask = 0xFF0000;
    format.Gmask = 0x00FF00;
    format.Bmask = 0x0000FF;
}

FakeMedia::~FakeMedia() {
    active = nullptr;
}

FakeMedia& FakeMedia::current() {
    assert(active != nullptr);
    return *active;
}

int FakeMedia::count(const std::string& call) const {
    return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
}

std::string FakeMedia::timeline() const {
    std::string joined;
    for (const std::string& entry : timeline_) {
        // Entries are joined with single spaces and there is no leading space.
        joined += joined.empty() ? entry : " " + entry;
    }
    return joined;
}

void FakeMedia::checkRunaway() {
    if (timeline_.size() == runawayLimit && runaway_) {
        fault("the loop did not end");
        runaway_();
    }
}

} // namespace fake
