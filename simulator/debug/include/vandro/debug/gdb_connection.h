#pragma once

#include "vandro/debug/gdb_framing.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vandro::debug {

// One gdb client on a loopback TCP port, speaking the remote protocol's
// framing: `$packet#checksum`, acknowledged with '+'; a lone 0x03 byte is an
// interrupt. Owns its sockets.
class GdbConnection {
  public:
    // Listens on 127.0.0.1:port and waits for the client. Throws
    // std::runtime_error when the port cannot be served.
    explicit GdbConnection(uint16_t port);
    // A client already connected on `fd`, which the connection now owns.
    static std::unique_ptr<GdbConnection> adopt(int fd);
    ~GdbConnection();
    GdbConnection(const GdbConnection&) = delete;
    GdbConnection& operator=(const GdbConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    // The next packet's payload; nothing when the client went away.
    std::optional<std::string> receive();
    void send(const std::string& payload);
    // Without blocking: true when the client sent an interrupt.
    bool interrupted();
    void close();

  private:
    GdbConnection() = default;
    std::optional<char> readByte(bool wait);

    int listener_ = -1;
    int fd_ = -1;
    GdbFraming framing_;
};

} // namespace vandro::debug
