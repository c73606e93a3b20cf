#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vandro::debug {

// The remote protocol's host I/O (vFile packets) for the files the stub
// offers gdb, read-only: gdb fetches a library it was told of through the
// connection, as from any remote target, rather than warning that the target
// cannot transfer files. No other file can be opened: a request for one is
// answered "no such file", the way gdb's probes for separate debug files
// expect.
class GdbHostFiles {
  public:
    // Offers `bytes` under `path`, the name gdb was given.
    void offer(const std::string& path, std::vector<uint8_t> bytes);
    // The reply to a "vFile:..." packet; empty for an operation not supported.
    std::string handle(const std::string& packet);

  private:
    std::map<std::string, std::vector<uint8_t>> offered_;
    std::map<int, const std::vector<uint8_t>*> open_; // by descriptor
    int next_ = 1;
};

} // namespace vandro::debug
