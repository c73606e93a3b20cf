// One vandro-sim process that runs scenario after scenario (its --batch
// reading standard input): every run after the first spares the start of a
// process and the translation of the module's code.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace game_e2e {

class SimServer {
  public:
    explicit SimServer(std::filesystem::path simulator);
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Runs one scenario headless with these options; its exit status, or -1
    // when the simulator is gone (the next call starts another).
    int run(const std::vector<std::string>& args);

  private:
    void start();
    void stop();

    std::filesystem::path simulator_;
    pid_t pid_ = -1;
    FILE* toSim_ = nullptr;
    FILE* fromSim_ = nullptr;
};

} // namespace game_e2e
