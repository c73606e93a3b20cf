#include "host_session.h"

#include "vandro/frontend/error.h"
#include "vandro/frontend/png_writer.h"
#include "vandro/frontend/time_text.h"

#include <ostream>

namespace vandro::cli {

using namespace vandro::frontend;

volatile std::sig_atomic_t HostSession::stopRequested_ = 0;

HostSession::HostSession(const Options& options, std::optional<InputScript> script,
                         std::ostream& log)
    : options_(options), log_(log), script_(std::move(script)), picture_(320 * 240, 0) {
    for (const std::string& spec : options.screenshots)
        screenshots_.add(spec);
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
    }
}

HostSession::~HostSession() = default;

template <typename F> void HostSession::guarded(F&& f) {
    if (failure_)
        return;
    try {
        f();
    } catch (const Error& e) {
        failure_ = e.what();
    }
}

sim::KeyState HostSession::keys(uint64_t micros) {
    InputState state = keyboard_;
    if (script_) {
        const InputState scripted = script_->at(micros);
        state.status |= scripted.status;
        state.quit = state.quit || scripted.quit;
    }
    if (recorder_)
        guarded([&] { recorder_->record(micros, state); });
    return {state.status, state.quit};
}

bool HostSession::wantsPictures() const {
    return window_ || frameLog_ || !screenshots_.empty();
}

void HostSession::frameFlushed(const uint32_t* pixels, uint64_t number, uint64_t micros) {
    if (frameLog_)
        guarded([&] { frameLog_->record(micros, number, FrameView::panel(pixels)); });
}

void HostSession::panelShows(const uint32_t* pixels, uint64_t micros) {
    // Requests for earlier moments still see the picture being replaced.
    if (micros > 0)
        takeScreenshots(micros - 1);
    // Kept only for screenshots still to take: a copy of every frame costs.
    if (!screenshots_.empty())
        picture_.assign(pixels, pixels + picture_.size());
    if (window_)
        window_->present(pixels);
}

void HostSession::takeScreenshots(uint64_t upTo) {
    for (const ScreenshotRequest& shot : screenshots_.takeDue(upTo))
        guarded([&] { writePng(shot.path, FrameView::panel(picture_.data())); });
}

void HostSession::sound(const int16_t* samples, size_t frames, uint32_t rate, uint64_t) {
    if (!options_.wavPath.empty()) {
        guarded([&] {
            if (!wav_)
                wav_ = std::make_unique<WavWriter>(options_.wavPath, static_cast<int>(rate), 2);
            if (wav_->sampleRate() == static_cast<int>(rate)) {
                wav_->write(samples, frames * 2);
            } else if (!wavRateWarned_) {
                wavRateWarned_ = true;
                log_ << "vandro-sim: the module reopened wave-out at " << rate << " Hz; "
                     << options_.wavPath << " keeps only the sound at " << wav_->sampleRate()
                     << " Hz\n";
            }
        });
    }
    if (window_ && !options_.mute && !audioFailed_)
        playOnHost(samples, frames, rate);
}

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

bool HostSession::tick(uint64_t micros) {
    if (pacer_)
        pacer_->pace(micros);
    if (window_) {
        keyboard_ = window_->poll();
        if (window_->stopRequested())
            return false;
    }
    takeScreenshots(micros);
    return !failure_ && !stopRequested_;
}

void HostSession::finish(uint64_t endMicros) {
    takeScreenshots(endMicros);
    for (const ScreenshotRequest& shot : screenshots_.pending()) {
        log_ << "vandro-sim: the run ended at " << formatTime(endMicros) << ", before "
             << formatTime(shot.time) << "; " << shot.path << " shows the last picture\n";
        guarded([&] { writePng(shot.path, FrameView::panel(picture_.data())); });
    }
    if (recorder_)
        guarded([&] { recorder_->save(options_.recordPath); });
    if (frameLog_)
        guarded([&] { frameLog_->flush(); });
    if (wav_)
        guarded([&] { wav_->close(); });
}

} // namespace vandro::cli
