// A scripted stand-in for SDL, SDL_image, SDL_ttf, SDL_mixer and the volume
// device, so the game's real modules, main included, run unchanged in tests.
// One FakeMedia is current at a time; the C functions in fake_sdl.cpp act on it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fake {

// Virtual milliseconds. Time passes only where a call is given a cost, so
// reads of the clock (the ball's random directions) never move it.
class Clock {
  public:
    Uint32 now() const { return now_; }
    void set(Uint32 ms) { now_ = ms; }
    void advance(Uint32 ms) { now_ += ms; }
    // Each call of `function` costs the next scripted duration, then `steady`.
    void cost(const std::string& function, std::vector<Uint32> scripted, Uint32 steady = 0);
    void charge(const std::string& function);

  private:
    struct Cost {
        std::deque<Uint32> scripted;
        Uint32 steady = 0;
    };
    Uint32 now_ = 0;
    std::map<std::string, Cost> costs_;
};

// Events by update step: SDL_PollEvent hands out the events of step n during
// the n-th drain of the queue (counting from 1) and ends the drain with 0.
class EventScript {
  public:
    void key(int step, Uint8 type, SDLKey key);
    void other(int step, Uint8 type);
    bool poll(SDL_Event* out);
    int drains() const { return drains_; }

  private:
    std::map<int, std::deque<SDL_Event>> byStep_;
    int drains_ = 0;
};

// Everything the fake handed out and not yet got back.
class Ledger {
  public:
    void add(const void* resource, const std::string& label);
    // False for something never handed out or already released.
    bool remove(const void* resource);
    std::string labelOf(const void* resource) const;
    const void* find(const std::string& label) const;
    std::vector<std::string> live() const;

  private:
    std::map<const void*, std::string> live_;
};

class FakeMedia {
  public:
    FakeMedia();
    ~FakeMedia();
    FakeMedia(const FakeMedia&) = delete;
    FakeMedia& operator=(const FakeMedia&) = delete;

    static FakeMedia& current();

    // Makes `function` report failure: -1 or null, as the function does.
    void fail(const std::string& function) { failing_.insert(function); }
    bool failing(const std::string& function) const { return failing_.count(function) != 0; }
    // A file the loaders cannot find; a corrupt one is found but not decoded.
    void removeFile(const std::string& name) { missing_.insert(name); }
    void corruptFile(const std::string& name) { corrupt_.insert(name); }
    bool fileMissing(const std::string& name) const { return missing_.count(name) != 0; }
    bool fileCorrupt(const std::string& name) const { return corrupt_.count(name) != 0; }
    void failText(const std::string& text) { unrenderable_.insert(text); }
    bool textFails(const std::string& text) const { return unrenderable_.count(text) != 0; }

    int imgInitResult = IMG_PNG_FLAG;
    int mixInitResult = MIX_MOD_OGG_FLAGS;
    static constexpr int IMG_PNG_FLAG = 2;
    static constexpr int MIX_MOD_OGG_FLAGS = 10;

    // Calls in order, as "name arg arg"; resources appear by their labels.
    void record(const std::string& call) { calls_.push_back(call); }
    const std::vector<std::string>& calls() const { return calls_; }
    int count(const std::string& call) const;
    // "step" for each drained queue, "flip" and "delay N" as they happen.
    void mark(const std::string& entry) { timeline_.push_back(entry); }
    std::string timeline() const;
    // What was misused: releasing something twice or never handed out.
    void fault(const std::string& what) { faults_.push_back(what); }
    const std::vector<std::string>& faults() const { return faults_; }

    // Stops a loop that never ends: called once the timeline grows past the limit.
    void onRunaway(std::function<void()> stop) { runaway_ = std::move(stop); }
    void checkRunaway();

    std::vector<int> appliedVolumes;
    SDL_PixelFormat format{};
    Clock clock;
    EventScript events;
    Ledger ledger;

  private:
    std::set<std::string> failing_, missing_, corrupt_, unrenderable_;
    std::vector<std::string> calls_, timeline_, faults_;
    std::function<void()> runaway_;
};

} // namespace fake
