/*
 * Joins a simulated run to the host. keys() merges window keys with an input script.
 * frameFlushed() and panelShows() pass pictures to the window, a frame-hash log, screenshots and
 * comparisons with expected pictures. sound() feeds a WAV file and host audio; tick() polls the
 * window, paces the run and decides whether it goes on; finish() settles what is left. picture_
 * holds the last picture shown, which time-based screenshots, the paused window and finish() read.
 * Output-file errors are caught by guarded(), after which tick() returns false, while an audio
 * error only turns sound off.
 */
#include "host_session.h"

#include "vandro/frontend/error.h"
#include "vandro/frontend/png_writer.h"
#include "vandro/frontend/time_text.h"
#include "vandro/sim/virtual_clock.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace vandro::cli {

using namespace vandro::frontend;

// Of the type a signal handler may write; tick() ends the run once it is non-zero.
volatile std::sig_atomic_t HostSession::stopRequested_ = 0;

// Path "shot.png" with kind "diff" gives "shot.diff.png". A path without the .png ending gets one
// added after the kind, so "shot" gives the same name, and ".png" alone, being no longer than the
// suffix, gives ".png.diff.png".
std::string besideExpected(const std::string& path, const char* kind) {
    const std::string suffix = ".png";
    const bool png = path.size() > suffix.size() &&
                     path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
    return (png ? path.substr(0, path.size() - suffix.size()) : path) + "." + kind + ".png";
}

namespace {
// "6.2x"
std::string speedText(double ratio) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1fx", ratio);
    return text;
}
} // namespace

// picture_ starts as 320 × 240 zero pixels, so a screenshot due before any picture gets that blank
// one. Expected screenshots are registered for comparison instead of writing. A window that opens
// at a scale other than the one asked for is logged, not refused.
HostSession::HostSession(const Options& options, std::optional<InputScript> script,
                         ExpectedPictures expected, std::ostream& log)
    : options_(options), log_(log), script_(std::move(script)), expected_(std::move(expected)),
      picture_(320 * 240, 0) {
    for (const std::string& spec : options.screenshots)
        screenshots_.add(spec);
    for (const std::string& request : options.expectedScreenshots)
        screenshots_.add(request, ShotUse::Compare);
    if (!options.frameLog.empty())
        frameLog_ = std::make_unique<FrameHashLog>(options.frameLog);
    if (!options.recordPath.empty())
        recorder_ = std::make_unique<InputRecorder>();
    if (options.paced())
        pacer_ = std::make_unique<RealtimePacer>(wall_);
    if (!options.headless) {
        WindowOptions w;
        w.title = "vandro-sim: " + options.module;
        w.scale = options.scale;
        window_ = std::make_unique<Window>(w);
        if (window_->scale() != options.scale) {
            log_ << "vandro-sim: a window at scale " << options.scale
                 << " would not fit the screen; it opens at scale " << window_->scale() << "\n";
        }
    }
}

HostSession::~HostSession() = default;

// Only Error is caught; other exceptions pass through. After the first failure every later guarded
// call is skipped, so failure_ keeps the first message and no further writes follow.
template <typename F> void HostSession::guarded(F&& f) {
    if (failure_)
        return;
    try {
        f();
    } catch (const Error& e) {
        failure_ = e.what();
    }
}

// Script status bits are OR'ed into the keyboard's, and either source's quit counts; the
// keyboard's touch wins while it is pressed. The merged state is what gets recorded.
sim::KeyState HostSession::keys(uint64_t micros) {
    InputState state = keyboard_;
    if (script_) {
        const InputState scripted = script_->at(micros);
        state.status |= scripted.status;
        state.quit = state.quit || scripted.quit;
        if (!state.touch.pressed)
            state.touch = scripted.touch;
    }
    if (recorder_)
        guarded([&] { recorder_->record(micros, state); });
    return {state.status, state.quit, {state.touch.pressed, state.touch.x, state.touch.y}};
}

bool HostSession::wantsPictures() const {
    return window_ || frameLog_ || !screenshots_.empty();
}

// Shots requested by frame number use the flushed pixels themselves, not picture_.
void HostSession::frameFlushed(const uint32_t* pixels, uint64_t number, uint64_t micros) {
    if (screenshots_.wantsFrames()) {
        for (const ScreenshotRequest& shot : screenshots_.takeFrame(number))
            takeShot(shot, FrameView::panel(pixels));
    }
    if (frameLog_)
        guarded([&] { frameLog_->record(micros, number, FrameView::panel(pixels)); });
}

void HostSession::panelShows(const uint32_t* pixels, uint64_t micros) {
    // Requests for earlier moments still see the picture being replaced.
    if (micros > 0)
        takeScreenshots(micros - 1);
    // Kept only for screenshots still to take: a copy of every frame costs.
    if (!screenshots_.empty() || window_)
        picture_.assign(pixels, pixels + picture_.size());
    // Fast-forward draws a few pictures a second, not every one: scaling
    // each to the window would cost more than running the module.
    if (window_) {
        const auto now = wall_.now();
        // While fast-forward is held the window is redrawn at most every 50 ms of wall time, and
        // lastPresent_ moves only when it is.
        if (!window_->fastForwardHeld() || now - lastPresent_ >= std::chrono::milliseconds(50)) {
            window_->present(pixels);
            lastPresent_ = now;
        }
    }
    // Clearing stepping_ lets the next waitWhilePaused(), with paused_ still set, hold the run
    // again.
    if (stepping_)
        stepping_ = false; // the frame asked for is on show: pause again
}

void HostSession::takeScreenshots(uint64_t upTo) {
    for (const ScreenshotRequest& shot : screenshots_.takeDue(upTo))
        takeShot(shot, FrameView::panel(picture_.data()));
}

void HostSession::takeShot(const ScreenshotRequest& shot, const FrameView& frame) {
    if (shot.use == ShotUse::Compare)
        compareShot(shot, frame);
    else
        guarded([&] { writePng(shot.path, frame); });
}

// A request whose path has no loaded expected picture is passed by. Each differing picture adds
// one mismatch and is logged even if writing its diff and actual files then fails.
void HostSession::compareShot(const ScreenshotRequest& shot, const FrameView& frame) {
    const auto expected = expected_.find(shot.path);
    if (expected == expected_.end())
        return;
    const PictureDifference difference = comparePictures(expected->second, frame);
    if (difference.pixels == 0)
        return;
    ++mismatches_;
    const std::string diffPath = besideExpected(shot.path, "diff");
    const std::string actualPath = besideExpected(shot.path, "actual");
    log_ << "vandro-sim: the picture at " << shot.moment() << " differs from " << shot.path
         << " in " << difference.pixels << " pixels; see " << diffPath
         << " (differences in red) and " << actualPath << "\n";
    guarded([&] {
        writePng(diffPath, difference.diff.view());
        writePng(actualPath, frame);
    });
}

// The WAV is written with or without a window; host playback needs a window, no mute and no
// earlier audio failure.
void HostSession::sound(const int16_t* samples, size_t frames, uint32_t rate, uint64_t micros) {
    if (!options_.wavPath.empty())
        writeSound(samples, frames, rate, micros);
    if (window_ && !options_.mute && !audioFailed_)
        playOnHost(samples, frames, rate);
}

// The WAV is a timeline from virtual time 0: silence before the first buffer
// and wherever the module let the device run dry.
void HostSession::writeSound(const int16_t* samples, size_t frames, uint32_t rate,
                             uint64_t micros) {
    guarded([&] {
        if (!wav_)
            wav_ = std::make_unique<WavWriter>(options_.wavPath, static_cast<int>(rate), 2);
        // The first buffer fixes the WAV's rate; buffers at any other rate are left out, with a
        // single warning.
        if (wav_->sampleRate() == static_cast<int>(rate)) {
            // E.g. a buffer at 1'500'000 µs and 44'100 Hz starts at frame 66'150. Any gap before
            // it is filled with silence, at most 4096 stereo frames a write. write() takes
            // samples, two per frame.
            const uint64_t startFrame = micros * rate / 1'000'000;
            if (wav_->framesWritten() < startFrame) {
                const std::vector<int16_t> silence(2 * 4096, 0);
                while (wav_->framesWritten() < startFrame) {
                    const uint64_t gap = startFrame - wav_->framesWritten();
                    wav_->write(silence.data(), 2 * std::min<uint64_t>(gap, 4096));
                }
            }
            wav_->write(samples, frames * 2);
        } else if (!wavRateWarned_) {
            wavRateWarned_ = true;
            log_ << "vandro-sim: the module reopened wave-out at " << rate << " Hz; "
                 << options_.wavPath << " keeps only the sound at " << wav_->sampleRate()
                 << " Hz\n";
        }
    });
}

// A change of rate replaces the device. An Error turns host sound off for the rest of the run
// without setting failure_, so the run goes on.
void HostSession::playOnHost(const int16_t* samples, size_t frames, uint32_t rate) {
    try {
        if (!audio_ || audio_->sampleRate() != static_cast<int>(rate)) {
            audio_.reset();
            audio_ = std::make_unique<HostAudio>(static_cast<int>(rate), 2);
        }
        audio_->push(samples, frames * 2);
    } catch (const Error& e) {
        audioFailed_ = true;
        log_ << "vandro-sim: " << e.what() << "; playing without sound\n";
    }
}

// Returns false to end the run: on the window's stop request, after a guarded failure, or once
// stopRequested_ is set. Due time-based shots are taken after any pause has ended.
bool HostSession::tick(uint64_t micros) {
    bool fastForward = false;
    if (window_) {
        // Fast-forward reads the keyboard every few milliseconds of wall
        // time rather than at every tick.
        const auto now = wall_.now();
        if (!window_->fastForwardHeld() || now - lastPoll_ >= std::chrono::milliseconds(10)) {
            pollWindow(micros);
            lastPoll_ = now;
        }
        waitWhilePaused(micros);
        if (window_->stopRequested()) {
            // Ctrl+Q: the Left Ctrl on its way was no press of A.
            if (recorder_ && window_->leftCtrlHeld() && leftCtrlSince_)
                recorder_->forgetFrom(*leftCtrlSince_);
            return false;
        }
        fastForward = window_->fastForwardHeld();
    }
    if (pacer_) {
        if (fastForward)
            pacer_->restart();
        else
            pacer_->pace(micros);
    }
    takeScreenshots(micros);
    return !failure_ && !stopRequested_;
}

// leftCtrlSince_ keeps the virtual time at which Left Ctrl was first seen held, and is cleared
// when it is released.
void HostSession::pollWindow(uint64_t micros) {
    keyboard_ = window_->poll();
    if (!window_->leftCtrlHeld())
        leftCtrlSince_.reset();
    else if (!leftCtrlSince_)
        leftCtrlSince_ = micros;

    const WindowRequests requests = window_->takeRequests();
    // Toggling pause cancels a step. A step request pauses and lets one frame through, until
    // panelShows() clears stepping_.
    if (requests.pauseToggled) {
        paused_ = !paused_;
        stepping_ = false;
    }
    if (requests.stepFrame) {
        paused_ = true;
        stepping_ = true;
    }
    if (requests.screenshot)
        saveWindowShot(micros);

    // quitHeld_ makes a held quit count once. The log line appears once a session, while each new
    // press shows the title notice for 5 s of wall time.
    if (keyboard_.quit && !quitHeld_) {
        // The module hears of it, and may well ignore it: say so.
        if (!quitNoticed_) {
            log_ << "vandro-sim: the system's quit request was sent to the module, which may "
                    "ignore it; close the window again or press Ctrl+Q to stop the simulator\n";
        }
        quitNoticed_ = true;
        quitNoticeUntil_ = wall_.now() + std::chrono::seconds(5);
    }
    quitHeld_ = keyboard_.quit;

    // The speed is measured in fast-forward too, for the title; a change of
    // mode starts a new measure.
    const bool fastForward = window_->fastForwardHeld();
    if (fastForward != measuringFastForward_) {
        speed_.restart();
        measuringFastForward_ = fastForward;
    }
    // Speed is sampled only while paced and running; otherwise the measure restarts, so pauses and
    // unpaced time stay out of the ratio.
    if (pacer_ && !paused_)
        speed_.sample(micros, wall_.now());
    else
        speed_.restart();
    showStatus();
}

void HostSession::waitWhilePaused(uint64_t micros) {
    if (!paused_ || stepping_)
        return;
    // Returns to polling at least every 50 ms; a stop from the window or from stopRequested_ also
    // ends the wait.
    while (paused_ && !stepping_ && !window_->stopRequested() && !stopRequested_) {
        window_->waitForEvents(50);
        // The picture may need drawing again (exposed, resized, full screen).
        window_->present(picture_.data());
        pollWindow(micros);
    }
    if (pacer_)
        pacer_->restart();
}

// Named after the virtual time and written relative to the working directory. A failure is only
// logged and does not become the run's failure.
void HostSession::saveWindowShot(uint64_t micros) {
    const std::string path = "vandro-sim-" + formatTime(micros) + ".png";
    try {
        writePng(path, FrameView::panel(picture_.data()));
        log_ << "vandro-sim: screenshot saved to " << path << "\n";
    } catch (const Error& e) {
        log_ << "vandro-sim: " << e.what() << "\n";
    }
}

// A ratio of 0.874 shows "running at 87% of real time"; from 0.95 up nothing is shown outside
// fast-forward. The fast-forward speed appears only once the measure is in fast-forward mode.
void HostSession::showStatus() {
    std::string status;
    if (paused_)
        status = stepping_ ? "one frame" : "paused (F5 resumes, F6 steps a frame)";
    else if (window_->fastForwardHeld())
        status = speed_.ratio() && measuringFastForward_
                     ? "fast-forward at " + speedText(*speed_.ratio()) + " real time"
                     : "fast-forward";
    else if (speed_.ratio() && *speed_.ratio() < 0.95)
        status = "running at " + std::to_string(static_cast<int>(*speed_.ratio() * 100 + 0.5)) +
                 "% of real time";
    if (quitNoticed_ && wall_.now() < quitNoticeUntil_) {
        status += status.empty() ? "" : ", ";
        status += "quit request sent to the module (Ctrl+Q stops the simulator)";
    }
    window_->setStatus(status);
}

// A comparison due at a frame that never came counts as a mismatch with nothing compared; any
// other pending shot is taken from the last picture. The recording, frame log and WAV are then
// saved, flushed and closed through guarded(), so they are skipped after an earlier failure.
void HostSession::finish(uint64_t endMicros) {
    takeScreenshots(endMicros);
    for (const ScreenshotRequest& shot : screenshots_.pending()) {
        if (shot.use == ShotUse::Compare && shot.byFrame()) {
            ++mismatches_;
            log_ << "vandro-sim: the run ended at " << sim::secondsText(endMicros) << ", before "
                 << shot.moment() << " to compare with " << shot.path << "\n";
            continue;
        }
        log_ << "vandro-sim: the run ended at " << sim::secondsText(endMicros) << ", before "
             << shot.moment() << "; " << (shot.use == ShotUse::Compare ? "compared " : "")
             << shot.path << (shot.use == ShotUse::Compare ? " with" : " shows")
             << " the last picture\n";
        takeShot(shot, FrameView::panel(picture_.data()));
    }
    if (recorder_)
        guarded([&] { recorder_->save(options_.recordPath); });
    if (frameLog_)
        guarded([&] { frameLog_->flush(); });
    if (wav_)
        guarded([&] { wav_->close(); });
}

} // namespace vandro::cli
