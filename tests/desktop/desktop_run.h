// Runs the desktop game as a child process, headless, with scripted keys.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

// A fresh folder, removed with everything in it.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

struct RunResult {
    bool exited = false; // false: killed by a signal or by the time limit
    int status = -1;
    long frames = -1;     // frames shown, from the injector's report
    bool sdlQuit = false; // the game shut SDL down
    std::string title;    // the window's, when a frame was shown
    std::string output;   // standard output and error
};

class DesktopRun {
  public:
    DesktopRun(std::filesystem::path executable, std::filesystem::path injector);
    // "MS:+KEY MS:-KEY ..." with SDL key codes.
    DesktopRun& keys(const std::string& script);
    // "MS:FILE ...": frames to save as BMP.
    DesktopRun& shots(const std::string& script);
    DesktopRun& workingFolder(std::filesystem::path folder);
    // Sets (or, empty, blanks) a variable of the game's environment.
    DesktopRun& env(const std::string& name, const std::string& value);
    // Sends `signal` this long after the start.
    DesktopRun& signalAfter(std::chrono::milliseconds delay, int signal);
    RunResult run(std::chrono::seconds limit = std::chrono::seconds(30));

  private:
    std::filesystem::path executable_;
    std::filesystem::path folder_ = "/";
    std::map<std::string, std::string> environment_;
    std::chrono::milliseconds signalDelay_{-1};
    int signal_ = 0;
};
