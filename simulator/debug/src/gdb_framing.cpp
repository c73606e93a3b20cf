/*
 * Reassembles gdb remote-protocol packets one character at a time. feed moves through Outside,
 * Payload and two checksum states, summing payload bytes as they arrive. After the second checksum
 * digit it returns a Packet event carrying the payload, or a Rejected event. A '$' in mid-payload
 * restarts the packet, and characters outside a packet are dropped.
 */
#include "vandro/debug/gdb_framing.h"

namespace vandro::debug {

// Value of one hex digit of either case, or -1 for any other character; callers test for the
// negative.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<GdbFraming::Event> GdbFraming::feed(char c) {
    switch (state_) {
    case State::Outside:
        if (c == '$') {
            state_ = State::Payload;
            payload_.clear();
            sum_ = 0;
            tooLong_ = false;
        }
        return std::nullopt;
    case State::Payload:
        if (c == '#') {
            state_ = State::Check1;
        } else if (c == '$') {
            // A new packet before this one ended: the client gave up on it.
            payload_.clear();
            sum_ = 0;
            tooLong_ = false;
        } else {
            // Bytes past kMaxPayload still count in the sum, so an overlong packet consumes its
            // checksum normally before being rejected.
            sum_ += static_cast<unsigned char>(c);
            if (payload_.size() < kMaxPayload)
                payload_ += c;
            else
                tooLong_ = true;
        }
        return std::nullopt;
    case State::Check1:
        high_ = hexDigit(c);
        state_ = State::Check2;
        return std::nullopt;
    case State::Check2: {
        state_ = State::Outside;
        const int low = hexDigit(c);
        // The checksum is the payload's byte sum mod 256: payload "g" (0x67) needs "#67", and
        // 6*16+7 = 0x67.
        const bool good = high_ >= 0 && low >= 0 &&
                          static_cast<unsigned>(high_ * 16 + low) == (sum_ & 0xFF) && !tooLong_;
        Event event{good ? Event::Kind::Packet : Event::Kind::Rejected, {}};
        if (good)
            event.payload.swap(payload_);
        payload_.clear();
        return event;
    }
    }
    return std::nullopt;
}

} // namespace vandro::debug
