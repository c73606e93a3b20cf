// Audio and video as a game drives them, for some virtual seconds (10, or the
// number in the module's name): each frame it reads the keys, moves two
// paddles and a ball, redraws only what moved and flushes the framebuffer,
// which waits for the panel's refresh, so 60 frames a second. A task of
// higher priority mixes 44.1 kHz 16-bit stereo into 1024-frame buffers and
// writes them to wave-out, which blocks while its queue is full.
//
// Named bench_av-cpu (or bench_av-cpu-N), it does the same drawing and
// mixing in one task without calling any device: the CPU's share of the run,
// for the host side to set against the whole.
#include "bench_program.h"

namespace {

constexpr u32 kWidth = 320, kHeight = 240;
constexpr u32 kFramesPerSecond = 60;
constexpr u32 kRate = 44100;
constexpr u32 kBufferFrames = 1024;
constexpr u8 kMixerPriority = 5; // above AppMain's 10: the sound never waits for a frame
constexpr u32 kBackground = 0x00102030;

struct Rect {
    int x, y, w, h;
};

void fillRect(u32* fb, const Rect& r, u32 colour) {
    for (int y = r.y; y < r.y + r.h; ++y) {
        u32* row = fb + y * kWidth;
        for (int x = r.x; x < r.x + r.w; ++x)
            row[x] = colour;
    }
}

int bounce(int& position, int& speed, int low, int high) {
    position += speed;
    if (position < low || position > high) {
        speed = -speed;
        position += 2 * speed;
    }
    return position;
}

// Two paddles and a ball; each frame erases where they were and draws them
// where they are.
class Scene {
  public:
    void start(u32* fb) { fillRect(fb, {0, 0, kWidth, kHeight}, kBackground); }

    void step(u32* fb) {
        for (const Rect& r : shapes_)
            fillRect(fb, r, kBackground);
        shapes_[0].y = bounce(leftY_, leftSpeed_, 0, kHeight - 40);
        shapes_[1].y = bounce(rightY_, rightSpeed_, 0, kHeight - 40);
        shapes_[2].x = bounce(ballX_, ballDx_, 16, kWidth - 24);
        shapes_[2].y = bounce(ballY_, ballDy_, 0, kHeight - 8);
        fillRect(fb, shapes_[0], 0x00FFFFFF);
        fillRect(fb, shapes_[1], 0x00FFFFFF);
        fillRect(fb, shapes_[2], 0x00FFD000);
    }

  private:
    Rect shapes_[3] = {{4, 100, 8, 40}, {kWidth - 12, 100, 8, 40}, {156, 116, 8, 8}};
    int leftY_ = 100, leftSpeed_ = 3, rightY_ = 100, rightSpeed_ = -2;
    int ballX_ = 156, ballDx_ = 4, ballY_ = 116, ballDy_ = 3;
};

// A square wave on the left, a triangle on the right, in integer arithmetic.
class Mixer {
  public:
    const short* next() {
        for (u32 i = 0; i < kBufferFrames; ++i) {
            squarePhase_ += 0x00A3D70A; // about 440 Hz at 44.1 kHz, in 1/2^32 turns
            trianglePhase_ += 0x00F5C28F;
            const int square = (squarePhase_ & 0x80000000u) ? 4000 : -4000;
            const int ramp = static_cast<int>(trianglePhase_ >> 16) - 32768;
            const int triangle = (ramp < 0 ? -ramp : ramp) / 4 - 4096;
            samples_[2 * i] = static_cast<short>(square);
            samples_[2 * i + 1] = static_cast<short>(triangle);
        }
        return samples_;
    }
    static constexpr u32 kBytes = kBufferFrames * 4;

  private:
    u32 squarePhase_ = 0, trianglePhase_ = 0;
    short samples_[kBufferFrames * 2];
};

struct Work {
    u32 frames = 0;
    u32 buffers = 0;
    Mixer mixer;
    void* device = nullptr;
    void* mixerDone = nullptr;
};

u32 mixerStack[1024];

void mixerTask(void* arg) {
    Work& w = *static_cast<Work*>(arg);
    for (u32 b = 0; b < w.buffers; ++b)
        waveout_write(w.device, w.mixer.next(), Mixer::kBytes);
    OSSemPost(w.mixerDone);
    OSTaskDel(0xFF);
}

int withDevices(Work& w, u32* fb) {
    waveout_args format = {kRate, 16, 2, 30};
    w.device = waveout_open(&format);
    w.mixerDone = OSSemCreate(0);
    if (!w.device || !w.mixerDone) {
        printf("bench av: no wave-out device\n");
        return 1;
    }
    OSTaskCreate(mixerTask, &w, &mixerStack[1023], kMixerPriority);
    Scene scene;
    scene.start(fb);
    u32 quits = 0;
    for (u32 f = 0; f < w.frames; ++f) {
        KEY_STATUS keys;
        kbd_get_status(&keys);
        quits += sys_judge_event(0) < 0;
        scene.step(fb);
        LCDFlushFB();
    }
    u8 err;
    OSSemPend(w.mixerDone, 0, &err);
    waveout_close(w.device);
    printf("bench frames %u buffers %u at tick %u\n", w.frames, w.buffers, OSTimeGet());
    return quits == 0 && err == 0 ? 0 : 1;
}

int cpuOnly(Work& w, u32* fb) {
    Scene scene;
    scene.start(fb);
    u32 mixed = 0;
    volatile short sink = 0;
    for (u32 f = 0; f < w.frames; ++f) {
        scene.step(fb);
        for (; mixed < (f + 1) * w.buffers / w.frames; ++mixed)
            sink = w.mixer.next()[mixed & 1];
    }
    for (; mixed < w.buffers; ++mixed)
        sink = w.mixer.next()[0];
    printf("bench frames %u buffers %u without devices %d\n", w.frames, w.buffers, sink);
    return 0;
}

} // namespace

extern "C" int AppMain(const u16* path, void*) {
    const u32 seconds = countFromName(path, 10);
    // On AppMain's stack: a bare module runs no constructors of globals.
    Work work;
    work.frames = seconds * kFramesPerSecond;
    work.buffers = (seconds * kRate + kBufferFrames - 1) / kBufferFrames;
    u32* fb = LCDGetFB();
    return nameHas(path, "-cpu") ? cpuOnly(work, fb) : withDevices(work, fb);
}
