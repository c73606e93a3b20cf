#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace vandro::debug {

// The value of a hex digit of either case, or -1 for any other character.
int hexDigit(char c);

// The remote protocol's framing, one byte at a time: `$payload#xx`, where xx
// is the payload's sum modulo 256 in two hex digits. Bytes outside a packet
// (acknowledgements, a stray 0x03 while stopped) are skipped. A packet whose
// checksum is wrong or malformed, or whose payload runs past kMaxPayload,
// is answered '-' (send it again) and dropped, so a client cannot make the
// stub hold more than one packet's worth.
class GdbFraming {
  public:
    // The packet size the stub offers gdb (qSupported's PacketSize, in hex).
    static constexpr size_t kMaxPayload = 0x4000;

    struct Event {
        enum class Kind { Packet, Rejected } kind;
        std::string payload; // of a Packet
    };

    // A whole packet or a rejected one, once its last byte arrives.
    std::optional<Event> feed(char c);

  private:
    enum class State { Outside, Payload, Check1, Check2 };

    State state_ = State::Outside;
    std::string payload_;
    unsigned sum_ = 0;
    bool tooLong_ = false;
    int high_ = -1; // the checksum's first digit, -1 when it is no hex digit
};

} // namespace vandro::debug
