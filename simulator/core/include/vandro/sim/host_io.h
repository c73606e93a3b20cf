#pragma once

#include <cstddef>
#include <cstdint>

namespace vandro::sim {

// The touch panel at one moment: where the finger is, in panel pixels
// (0..319, 0..239), while it is on the panel.
struct Touch {
    bool pressed = false;
    uint16_t x = 0;
    uint16_t y = 0;

    bool operator==(const Touch& o) const {
        return pressed == o.pressed && (!pressed || (x == o.x && y == o.y));
    }
    bool operator!=(const Touch& o) const { return !(*this == o); }
};

// The pad and the touch panel as the firmware reads them at one moment.
struct KeyState {
    // The keys alone, the panel untouched, as most of the pad's states are.
    KeyState(uint32_t keyStatus = 0, bool quitAsked = false, Touch finger = {})
        : status(keyStatus), quit(quitAsked), touch(finger) {}

    uint32_t status = 0; // bit n set while key n is held
    bool quit = false;   // the system asks the module to leave
    Touch touch;
};

// Everything the simulated console exchanges with the world outside: the only
// seam between the machine and its front ends (window, scripts, captures).
// Times are virtual microseconds since start-up.
class HostIo {
  public:
    virtual ~HostIo() = default;

    virtual KeyState keys(uint64_t micros) = 0;
    // Whether the pictures below are wanted now: when not, the panel does not
    // copy the frames and passes null for them.
    virtual bool wantsPictures() const { return true; }
    // Every flush, with the frame as the module handed it over (numbered from 1).
    virtual void frameFlushed(const uint32_t* pixels, uint64_t number, uint64_t micros) {
        (void)pixels, (void)number, (void)micros;
    }
    // The panel changes its picture (at a refresh after a flush).
    virtual void panelShows(const uint32_t* pixels, uint64_t micros) { (void)pixels, (void)micros; }
    // Sound as it starts to play: interleaved stereo, system volume applied.
    virtual void sound(const int16_t* samples, size_t frames, uint32_t rate, uint64_t micros) {
        (void)samples, (void)frames, (void)rate, (void)micros;
    }
    // Called at every kernel tick; false stops the run (the user closed it).
    virtual bool tick(uint64_t micros) {
        (void)micros;
        return true;
    }
};

} // namespace vandro::sim
