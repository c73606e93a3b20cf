// What the SDL audio driver meets on the console, faked for host tests:
// SDL core's audio helpers, the kernel's semaphores and the sound engine.
// Every call the driver makes is logged in order.
#pragma once

// Ahead of the C++ library: the firmware's stat record has fields named as
// the host's <sys/stat.h> macros are.
extern "C" {
#include "SDL_audio.h"
#include "SDL_sysaudio.h"
#include "SDL_vandroaudio.h"
#include "vandro_firmware.h"
}

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace audio_test {

class DriverFakes {
  public:
    DriverFakes();
    ~DriverFakes();
    DriverFakes(const DriverFakes&) = delete;
    DriverFakes& operator=(const DriverFakes&) = delete;

    std::vector<std::string> log;

    // SDL core.
    std::string error;                     // last SDL_SetError text
    std::vector<SDL_errorcode> errorCodes; // SDL_Error calls
    std::map<Uint16, std::vector<Uint16>> alternatives;
    SDL_AudioDevice* lockedDevice = nullptr; // what SDL_LockAudio reaches
    int semCountAtConvert = -1;

    // Kernel semaphores: a pend on an empty one runs out its time at once,
    // as if the holder kept it for the whole time-out.
    bool failSemCreate = false;
    int semCount() const;
    bool semDeleted() const;
    int semsCreated() const { return static_cast<int>(sems_.size()); }
    int criticalDepth = 0;

    // The engine.
    int initResult = 0;
    waveout_args initFormat{};
    uint32_t initSize = 0;
    vandroSoundCallback callback = nullptr;

    // Entry points for the fake functions.
    OS_EVENT* semCreate(INT16U count);
    void semPend(OS_EVENT* sem, INT16U timeout, INT8U* err);
    void semPost(OS_EVENT* sem);
    OS_EVENT* semDel(OS_EVENT* sem, INT8U opt, INT8U* err);
    Uint16 nextFormat();
    Uint16 firstFormat(Uint16 format);

    static DriverFakes* current;

  private:
    struct Sem {
        int count;
        bool deleted;
    };
    Sem* find(OS_EVENT* sem, const char* who);

    std::vector<std::unique_ptr<Sem>> sems_;
    std::vector<Uint16> formats_;
    size_t nextFormat_ = 0;
};

} // namespace audio_test
