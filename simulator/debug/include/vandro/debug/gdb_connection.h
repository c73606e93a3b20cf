#pragma once

#include "vandro/debug/gdb_framing.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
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
    // std::runtime_error, with the system's reason, when the port cannot be
    // served. `stopRequested` (a signal came) ends every wait, this one and
    // those for the client's packets: the connection is then closed.
    GdbConnection(uint16_t port, std::function<bool()> stopRequested);
    // A client already connected on `fd`, which the connection now owns.
    static std::unique_ptr<GdbConnection> adopt(int fd);
    ~GdbConnection();
    GdbConnection(const GdbConnection&) = delete;
    GdbConnection& operator=(const GdbConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    // The next packet's payload; nothing when the client went away.
    std::optional<std::string> receive();
    // Replies and acknowledgements go out together, before the connection
    // next waits for the client, looks for an interrupt or closes, or at a
    // flush: one system call for all that a batch of packets asks.
    void send(const std::string& payload);
    void flush();
    // Without blocking: true when the client sent an interrupt.
    bool interrupted();
    void close();

  private:
    GdbConnection() = default;
    std::optional<char> readByte(bool wait);
    // Waits until `fd` is readable; false when a stop was requested first.
    bool waitReadable(int fd) const;

    std::function<bool()> stopRequested_;
    int listener_ = -1;
    int fd_ = -1;
    GdbFraming framing_;
    // What the client sent and was not read yet: bytes are taken from the
    // socket as many at a time as are there, not one a system call.
    std::array<char, 4096> received_{};
    size_t next_ = 0;
    size_t filled_ = 0;
    std::string unsent_;
};

} // namespace vandro::debug
