#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vandro::debug {

// The firmware's few instructions in the guest (where AppMain and task bodies
// return to) as a small ARM ELF file for gdb: their symbols, and call-frame
// rules that leave the return address undefined, so that gdb ends a task's
// backtrace there, cleanly, right after the task's entry function. The file
// lives in the temporary folder for as long as this object does.
class FirmwareSymbols {
  public:
    FirmwareSymbols();
    ~FirmwareSymbols();
    FirmwareSymbols(const FirmwareSymbols&) = delete;
    FirmwareSymbols& operator=(const FirmwareSymbols&) = delete;

    const std::string& path() const { return path_; } // empty when it could not be written
    uint32_t textAddress() const;

    // The file's bytes, for tests.
    static std::vector<uint8_t> image();

  private:
    std::string path_;
};

} // namespace vandro::debug
