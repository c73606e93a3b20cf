// The SDL audio driver over fakes of SDL core, the kernel's semaphores and
// the sound engine. The fixture plays SDL core's part: it creates the device
// through the bootstrap record and opens it as SDL_OpenAudio does.
#include "driver_fakes.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ostream>

#include "fake_heap.h"

extern "C" {
extern AudioBootStrap VANDRO_bootstrap;
}

namespace audio_test {
namespace {

// A format the driver refuses: SetUp lists only itself and the next value as its alternatives, so
// OpenAudio finds nothing it can play and raises Unsupported audio format.
const Uint16 unknownFormat = 0x7777;

// Zeroes the whole spec first, so fields a test does not set (size, silence, callback, userdata)
// start at 0, and any other value seen there afterwards came from the driver or the fixture.
SDL_AudioSpec requested(Uint16 format, Uint8 channels, int freq, Uint16 samples) {
    SDL_AudioSpec spec;
    memset(&spec, 0, sizeof spec);
    spec.format = format;
    spec.channels = channels;
    spec.freq = freq;
    spec.samples = samples;
    return spec;
}

// The application's callback: writes 1, 2, 3, ... and notes what it saw.
struct AppCallback {
    int calls = 0;
    Uint8* stream = nullptr;
    int len = 0;
    // -1 until the first call, so a test can tell a callback that never ran from a real semaphore
    // count of 0.
    int semCount = -1;
};

// Byte i gets i + 1, so byte 0 is 1 and byte 63 is 64, and positions can be read straight from the
// output. It also records the semaphore count at the moment of the call, which shows whether the
// driver holds its lock around the application.
void appFill(void* userdata, Uint8* stream, int len) {
    auto* app = static_cast<AppCallback*>(userdata);
    ++app->calls;
    app->stream = stream;
    app->len = len;
    app->semCount = DriverFakes::current->semCount();
    for (int i = 0; i < len; ++i) {
        stream[i] = static_cast<Uint8>(i + 1);
    }
}

// Owns the heap and the fakes, builds the device through the bootstrap record, and in TearDown
// closes and frees whatever a test left, then checks that every heap block came back.
class SdlAudioDriver : public ::testing::Test {
  protected:
    void SetUp() override {
        // Stand-ins for SDL's ordered lists of alternatives.
        fakes.alternatives[AUDIO_S16LSB] = {AUDIO_S16LSB, AUDIO_S16MSB};
        fakes.alternatives[AUDIO_S16MSB] = {AUDIO_S16MSB, AUDIO_S16LSB};
        fakes.alternatives[AUDIO_U8] = {AUDIO_U8, AUDIO_S8, AUDIO_S16LSB};
        fakes.alternatives[unknownFormat] = {unknownFormat, unknownFormat + 1};
    }

    void TearDown() override {
        // Only a successful open is closed, since a failed one has no engine or semaphore left to
        // stop; free runs for every created device.
        if (device != nullptr) {
            if (opened) {
                device->CloseAudio(device);
            }
            device->free(device);
        }
        EXPECT_EQ(heap.held(), 0u);
    }

    SDL_AudioDevice* create() {
        device = VANDRO_bootstrap.create(0);
        fakes.lockedDevice = device;
        return device;
    }

    // What SDL_OpenAudio does around the driver's open.
    int open(const SDL_AudioSpec& spec) {
        // The request is copied into device->spec and that same record is passed to OpenAudio,
        // which writes the settled format back into it; paused starts at 1, since SDL opens
        // devices paused.
        device->spec = spec;
        device->spec.callback = appFill;
        device->spec.userdata = &app;
        device->convert.needed = 0;
        device->enabled = 1;
        device->paused = 1;
        int result = device->OpenAudio(device, &device->spec);
        // Only a positive result counts as opened, which tells TearDown what to close; the log is
        // cleared so a test sees only the calls made after open.
        opened = result > 0;
        fakes.log.clear();
        return result;
    }

    void openPlaying() {
        create();
        // 16 stereo 16-bit samples make a 64-byte buffer (16 * 2 * 2), the length the fill tests
        // pass.
        ASSERT_EQ(open(requested(AUDIO_S16LSB, 2, 44100, 16)), 1);
        device->paused = 0;
    }

    // Prefilled with 0xAA so bytes the driver leaves alone stand out from the zeros of silence.
    // The callback is then called the way the engine's update task would call it.
    std::vector<Uint8> fill(Uint32 len, Uint8 before = 0xAA) {
        std::vector<Uint8> stream(len, before);
        fakes.callback(stream.data(), len);
        return stream;
    }

    FakeHeap heap;
    DriverFakes fakes;
    AppCallback app;
    SDL_AudioDevice* device = nullptr;
    bool opened = false;
};

TEST_F(SdlAudioDriver, BootstrapNamesTheDriverAndCreatesADeviceThatPlaysByItself) {
    EXPECT_STREQ(VANDRO_bootstrap.name, "vandro");
    EXPECT_STREQ(VANDRO_bootstrap.desc, "Vandro WaveOut");
    EXPECT_EQ(VANDRO_bootstrap.available(), 1);

    ASSERT_NE(create(), nullptr);
    // Creating takes two heap blocks, and no kernel call is logged until the device is opened.
    EXPECT_EQ(heap.held(), 2u);
    EXPECT_NE(device->OpenAudio, nullptr);
    EXPECT_NE(device->CloseAudio, nullptr);
    EXPECT_NE(device->LockAudio, nullptr);
    EXPECT_NE(device->UnlockAudio, nullptr);
    EXPECT_EQ(device->ThreadInit, nullptr);
    EXPECT_EQ(device->WaitDone, nullptr);
    EXPECT_EQ(device->desc, nullptr);
    // Wait and Play can be called and log nothing, and there is no audio buffer: mixing happens in
    // the callback the driver gives the engine.
    EXPECT_EQ(device->GetAudioBuf(device), nullptr);
    device->WaitAudio(device);
    device->PlayAudio(device);
    ASSERT_NE(device->hidden, nullptr);
    EXPECT_EQ(device->hidden->audio_sem, nullptr);
    EXPECT_TRUE(fakes.log.empty());
}

TEST_F(SdlAudioDriver, CreateWithoutMemoryRaisesOutOfMemoryAndKeepsNothing) {
    // Fails first the first allocation and then the second, so each point of failure must report
    // SDL_ENOMEM exactly once and give back anything it had already taken.
    for (int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        fakes.errorCodes.clear();
        heap.failAllocation(failing);
        EXPECT_EQ(VANDRO_bootstrap.create(0), nullptr);
        EXPECT_EQ(fakes.errorCodes, std::vector<SDL_errorcode>{SDL_ENOMEM});
        EXPECT_EQ(heap.held(), 0u);
    }
}

struct OpenCase {
    const char* name;
    SDL_AudioSpec spec;
    Uint8 channels;
    Uint32 size;
};

// Failure messages name the case, not its bytes.
void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.name;
}

class SdlAudioDriverOpen : public SdlAudioDriver, public ::testing::WithParamInterface<OpenCase> {};

// Every request settles on 16-bit little-endian. More than two channels drop to two while mono
// stays mono, and size is samples * channels * 2: for FourChannelsBigEndian, 256 * 2 * 2 = 1024.
TEST_P(SdlAudioDriverOpen, SettlesOnSigned16BitLittleEndianAndStartsTheEngine) {
    const OpenCase& c = GetParam();
    create();
    device->spec = c.spec;
    device->spec.callback = appFill;
    device->enabled = 1;
    device->paused = 1;

    ASSERT_EQ(device->OpenAudio(device, &device->spec), 1);
    opened = true;

    EXPECT_EQ(device->spec.format, AUDIO_S16LSB);
    EXPECT_EQ(device->spec.channels, c.channels);
    EXPECT_EQ(device->spec.size, c.size);
    EXPECT_EQ(device->spec.silence, 0);
    EXPECT_EQ(fakes.initFormat.sample_rate, static_cast<uint32_t>(c.spec.freq));
    EXPECT_EQ(fakes.initFormat.format, 16);
    EXPECT_EQ(fakes.initFormat.channel, c.channels);
    EXPECT_EQ(fakes.initFormat.volume, 30);
    EXPECT_EQ(fakes.initSize, c.size);
    EXPECT_EQ(fakes.callback, FillSound);
    EXPECT_EQ(fakes.log,
              (std::vector<std::string>{"OSSemCreate 1", "vandroSoundInit", "vandroSoundPause 0"}));
    // The semaphore is left free after open, so the first lock gets in at once.
    EXPECT_EQ(fakes.semCount(), 1);
}

// Unsigned8BitMono: 512 * 1 * 2 = 1024 bytes; GameFormat and SixChannels: 1024 * 2 * 2 = 4096.
INSTANTIATE_TEST_SUITE_P(
    Cases, SdlAudioDriverOpen,
    ::testing::Values(OpenCase{"GameFormat", requested(AUDIO_S16LSB, 2, 44100, 1024), 2, 4096},
                      OpenCase{"Unsigned8BitMono", requested(AUDIO_U8, 1, 22050, 512), 1, 1024},
                      OpenCase{"FourChannelsBigEndian", requested(AUDIO_S16MSB, 4, 48000, 256), 2,
                               1024},
                      OpenCase{"SixChannels", requested(AUDIO_S16LSB, 6, 44100, 1024), 2, 4096}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

struct OpenFailure {
    const char* name;
    Uint16 format;
    bool failSemCreate;
    int initResult;
    const char* error;
    std::vector<std::string> log;
};

// Failure messages name the case, not its bytes.
void PrintTo(const OpenFailure& c, std::ostream* os) {
    *os << c.name;
}

class SdlAudioDriverOpenFailure : public SdlAudioDriver,
                                  public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(SdlAudioDriverOpenFailure, RaisesItsTextAndUndoesWhatItCreated) {
    const OpenFailure& c = GetParam();
    create();
    fakes.failSemCreate = c.failSemCreate;
    fakes.initResult = c.initResult;
    // Four channels of 1024 samples. Once the format is accepted, the spec already reads S16LSB, 2
    // channels and 4096 bytes even though open goes on to fail; an unknown format leaves it byte
    // for byte as given.
    SDL_AudioSpec given = requested(c.format, 4, 44100, 1024);
    device->spec = given;

    EXPECT_EQ(device->OpenAudio(device, &device->spec), -1);

    EXPECT_EQ(fakes.error, c.error);
    EXPECT_EQ(fakes.log, c.log);
    // A semaphore created before the failure must have been deleted again.
    if (fakes.semsCreated() > 0) {
        EXPECT_TRUE(fakes.semDeleted());
    }
    if (c.format == unknownFormat) {
        EXPECT_EQ(memcmp(&device->spec, &given, sizeof given), 0) << "left as it was given";
    } else {
        EXPECT_EQ(device->spec.format, AUDIO_S16LSB);
        EXPECT_EQ(device->spec.channels, 2);
        EXPECT_EQ(device->spec.size, 4096u);
    }
    // SDL gives up on the device without closing it; its lock is inert.
    fakes.log.clear();
    device->LockAudio(device);
    device->UnlockAudio(device);
    EXPECT_TRUE(fakes.log.empty());
}

// Each log shows how far open got: NoSemaphore stops right after the create, and EngineInitFails
// deletes the semaphore after the engine's init refuses.
INSTANTIATE_TEST_SUITE_P(
    Cases, SdlAudioDriverOpenFailure,
    ::testing::Values(
        OpenFailure{"UnknownFormat", unknownFormat, false, 0, "Unsupported audio format", {}},
        OpenFailure{"NoSemaphore",
                    AUDIO_S16LSB,
                    true,
                    0,
                    "Unable to start Vandro Sound (audio_sem == NULL)",
                    {"OSSemCreate 1"}},
        OpenFailure{"EngineInitFails",
                    AUDIO_S16LSB,
                    false,
                    -1,
                    "Unable to start Vandro Sound (init failed)",
                    {"OSSemCreate 1", "vandroSoundInit", "OSSemDel 1"}}),
    [](const ::testing::TestParamInfo<OpenFailure>& info) { return info.param.name; });

TEST_F(SdlAudioDriver, FillIsSilenceWhileSdlIsPausedOrDisabled) {
    create();
    ASSERT_EQ(open(requested(AUDIO_S16LSB, 2, 44100, 16)), 1);
    // Silence is 0, the spec's silence value, over every byte the driver was given, replacing the
    // 0xAA prefill.
    EXPECT_EQ(fill(64), std::vector<Uint8>(64, 0)) << "paused from open until SDL un-pauses";

    device->paused = 0;
    device->enabled = 0;
    EXPECT_EQ(fill(64), std::vector<Uint8>(64, 0)) << "disabled while SDL closes";
    EXPECT_EQ(app.calls, 0);
    EXPECT_TRUE(fakes.log.empty()) << "no lock taken for silence";
}

TEST_F(SdlAudioDriver, FillWithoutConversionMixesStraightIntoTheBufferUnderTheLock) {
    openPlaying();
    std::vector<Uint8> stream = fill(64);

    EXPECT_EQ(app.calls, 1);
    EXPECT_EQ(app.len, 64);
    EXPECT_EQ(app.semCount, 0) << "the callback runs holding the semaphore";
    EXPECT_EQ(fakes.semCount(), 1);
    EXPECT_EQ(stream[0], 1);
    EXPECT_EQ(stream[63], 64);
    // One pend with a 1000 timeout and one post per fill: the lock is taken only around the
    // application's callback.
    EXPECT_EQ(fakes.log, (std::vector<std::string>{"OSSemPend 1000", "OSSemPost"}));
}

TEST_F(SdlAudioDriver, FillWithConversionConvertsAfterTheLockAndNeverWritesPastTheBuffer) {
    openPlaying();
    std::vector<Uint8> convertBuffer(64);
    // With conversion on, the application fills convert.buf for convert.len bytes, and the
    // converted result is then copied into the engine's 32-byte stream; len_mult 2 doubles the
    // length.
    device->convert.needed = 1;
    device->convert.buf = convertBuffer.data();
    device->convert.len_mult = 2;

    for (int len : {16, 24}) { // 24 bytes widen to 48, more than the buffer holds
        SCOPED_TRACE(len);
        device->convert.len = len;
        app = AppCallback{};
        Uint8* stream = new Uint8[32];
        fakes.callback(stream, 32);

        EXPECT_EQ(app.stream, convertBuffer.data());
        EXPECT_EQ(app.len, len);
        EXPECT_EQ(app.semCount, 0);
        EXPECT_EQ(fakes.semCountAtConvert, 1) << "converted after the lock is released";
        for (int i = 0; i < 32; ++i) {
            // Each application byte is expected twice in a row, so byte i holds i / 2 + 1 and byte
            // 31 holds 16. With len 24, the 48 converted bytes are cut at the stream's 32.
            Uint8 expected = i < 2 * len ? static_cast<Uint8>(i / 2 + 1) : 0;
            ASSERT_EQ(stream[i], expected) << "byte " << i;
        }
        delete[] stream;
    }
}

// A lock wait that runs out lets its caller in beside the holder. Whatever
// the order in which the overlapping holders leave, the semaphore must be
// free again once all have left, and admit one holder at a time from then on.
TEST_F(SdlAudioDriver, TimedOutLocksNeverLeaveTheSemaphoreAdmittingTwoHolders) {
    // L locks and U unlocks; each sequence overlaps holders in a different order, and every lock
    // taken while another is inside enters only after its wait runs out.
    const char* sequences[] = {"LLUU", "LLLUUU", "LLULUU", "LULLUU", "LLUULU"};
    for (const char* ops : sequences) {
        SCOPED_TRACE(ops);
        openPlaying();
        int inside = 0;
        for (const char* op = ops; *op != '\0'; ++op) {
            fakes.log.clear();
            if (*op == 'L') {
                device->LockAudio(device);
                ++inside;
            } else {
                device->UnlockAudio(device);
                --inside;
            }
            // While anyone is inside the count must read 0, and 1 once all have left; it never
            // rises above 1.
            ASSERT_EQ(fakes.semCount(), inside > 0 ? 0 : 1) << "after op " << op - ops;
        }
        // Two fresh locks show the semaphore is whole again: the count stays 0 after the first
        // unlock and reaches 1 only after the second.
        device->LockAudio(device);
        device->LockAudio(device);
        EXPECT_EQ(fakes.semCount(), 0);
        device->UnlockAudio(device);
        EXPECT_EQ(fakes.semCount(), 0) << "the second lock had timed out";
        device->UnlockAudio(device);
        EXPECT_EQ(fakes.semCount(), 1);

        // Each sequence opens its own device, so it is closed and freed here, and the fixture is
        // told that TearDown has nothing left to close.
        device->CloseAudio(device);
        device->free(device);
        device = nullptr;
        opened = false;
    }
}

TEST_F(SdlAudioDriver, CloseStopsTheEngineBeforeDeletingTheSemaphore) {
    openPlaying();
    device->CloseAudio(device);
    opened = false;

    // The engine is closed first, so its callback cannot pend on a semaphore that is about to be
    // deleted.
    EXPECT_EQ(fakes.log, (std::vector<std::string>{"vandroSoundClose", "OSSemDel 1"}));
    EXPECT_EQ(device->hidden->audio_sem, nullptr);
    EXPECT_TRUE(fakes.semDeleted());

    fakes.log.clear();
    device->LockAudio(device);
    device->UnlockAudio(device);
    EXPECT_TRUE(fakes.log.empty()) << "no semaphore left to take";
}

} // namespace
} // namespace audio_test
