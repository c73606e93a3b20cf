#pragma once

#include "options.h"

#include "vandro/frontend/buttons.h"
#include "vandro/frontend/frame_hash_log.h"
#include "vandro/frontend/host_audio.h"
#include "vandro/frontend/input_script.h"
#include "vandro/frontend/picture_compare.h"
#include "vandro/frontend/realtime_pacer.h"
#include "vandro/frontend/screenshot_schedule.h"
#include "vandro/frontend/speed_meter.h"
#include "vandro/frontend/wav_writer.h"
#include "vandro/frontend/window.h"
#include "vandro/sim/host_io.h"

#include <csignal>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vandro::cli {

// The world outside the simulated console for one run, put together from the
// options: window or headless, keyboard or script, recording, captures, host
// sound, pacing. A failing output does not unwind through the guest: it is
// kept, ends the run at the next tick and is told by failure().
// "x.png" gives "x.diff.png" for KIND "diff": where a failed comparison with
// the expected picture x.png leaves what it found.
std::string besideExpected(const std::string& path, const char* kind);

class HostSession : public sim::HostIo {
  public:
    // Expected pictures of --expect-screenshot, by file name.
    using ExpectedPictures = std::map<std::string, frontend::Picture>;

    // Throws frontend::Error (no display, unwritable file).
    HostSession(const Options& options, std::optional<frontend::InputScript> script,
                ExpectedPictures expected, std::ostream& log);
    ~HostSession() override;

    sim::KeyState keys(uint64_t micros) override;
    bool wantsPictures() const override;
    void frameFlushed(const uint32_t* pixels, uint64_t number, uint64_t micros) override;
    void panelShows(const uint32_t* pixels, uint64_t micros) override;
    void sound(const int16_t* samples, size_t frames, uint32_t rate, uint64_t micros) override;
    bool tick(uint64_t micros) override;

    // Takes the screenshots still due, saves the recording, closes the files.
    void finish(uint64_t endMicros);
    const std::optional<std::string>& failure() const { return failure_; }
    // In the window, why the run ended; nothing headless.
    void showReport(const std::string& title, const std::string& text) {
        if (window_)
            window_->showReport(title, text);
    }
    // --expect-screenshot requests whose picture differed (or never came).
    unsigned mismatches() const { return mismatches_; }
    // Safe in a signal handler: the run stops at its next tick. `signal` is
    // the signal that asked for it, 0 for any other reason.
    static void requestStop(int signal = 0) { stopRequested_ = signal > 0 ? signal : -1; }
    // The signal that stopped the run, or 0.
    static int stopSignal() { return stopRequested_ > 0 ? stopRequested_ : 0; }

  private:
    template <typename F> void guarded(F&& f);
    void takeScreenshots(uint64_t upTo);
    void takeShot(const frontend::ScreenshotRequest& shot, const frontend::FrameView& frame);
    void compareShot(const frontend::ScreenshotRequest& shot, const frontend::FrameView& frame);
    void writeSound(const int16_t* samples, size_t frames, uint32_t rate, uint64_t micros);
    // The window's side of a tick: keys, hotkeys, pause, title.
    void pollWindow(uint64_t micros);
    void waitWhilePaused(uint64_t micros);
    void saveWindowShot(uint64_t micros);
    void showStatus();
    void playOnHost(const int16_t* samples, size_t frames, uint32_t rate);

    const Options& options_;
    std::ostream& log_;
    std::optional<frontend::InputScript> script_;
    std::unique_ptr<frontend::InputRecorder> recorder_;
    std::unique_ptr<frontend::Window> window_;
    std::unique_ptr<frontend::HostAudio> audio_;
    bool audioFailed_ = false;
    frontend::SteadyWallClock wall_;
    std::unique_ptr<frontend::RealtimePacer> pacer_;
    frontend::ScreenshotSchedule screenshots_;
    ExpectedPictures expected_;
    unsigned mismatches_ = 0;
    std::unique_ptr<frontend::FrameHashLog> frameLog_;
    std::unique_ptr<frontend::WavWriter> wav_;
    bool wavRateWarned_ = false;
    std::vector<uint32_t> picture_;
    frontend::InputState keyboard_;
    // The window's own state: pause and single frames, the quit notice, speed.
    bool paused_ = false;
    bool stepping_ = false; // running to the next frame shown, then pausing
    bool quitHeld_ = false;
    bool quitNoticed_ = false;
    frontend::WallClock::Duration quitNoticeUntil_{};
    std::optional<uint64_t> leftCtrlSince_;
    frontend::SpeedMeter speed_;
    bool measuringFastForward_ = false;
    frontend::WallClock::Duration lastPresent_{};
    frontend::WallClock::Duration lastPoll_{};
    std::optional<std::string> failure_;
    static volatile std::sig_atomic_t stopRequested_;
};

} // namespace vandro::cli
