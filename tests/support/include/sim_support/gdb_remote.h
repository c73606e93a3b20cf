#pragma once
// A client of vandro-sim's GDB stub that speaks the remote protocol by hand,
// for what batch gdb cannot do: interrupt a running module, or time single
// steps without gdb's own cost.
#include <string>

namespace sim_support {

// A loopback port that was free a moment ago.
int freeLoopbackPort();

class GdbRemote {
  public:
    // Connects to 127.0.0.1:port, trying for up to about ten seconds while
    // the simulator starts its stub.
    explicit GdbRemote(int port);
    ~GdbRemote();
    GdbRemote(const GdbRemote&) = delete;
    GdbRemote& operator=(const GdbRemote&) = delete;

    bool connected() const { return fd_ >= 0; }
    // Bytes as they stand, such as the interrupt byte 0x03.
    void sendRaw(const std::string& bytes);
    // "$payload#checksum".
    void sendPacket(const std::string& payload);
    // The next packet's payload, acknowledged; empty when the stub hangs up.
    std::string reply();
    std::string request(const std::string& payload);

  private:
    int fd_ = -1;
};

} // namespace sim_support
