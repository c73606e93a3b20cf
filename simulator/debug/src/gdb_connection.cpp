#include "vandro/debug/gdb_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace vandro::debug {

namespace {
// A signal interrupts poll at once; the time-out only bounds the wait when it
// lands just before poll is entered.
constexpr int kPollMillis = 200;
// Replies waiting to go out are sent once they reach this much.
constexpr size_t kMaxUnsent = 64 * 1024;
} // namespace

GdbConnection::GdbConnection(uint16_t port, std::function<bool()> stopRequested)
    : stopRequested_(std::move(stopRequested)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0)
        throw std::runtime_error(std::string("cannot open a socket for gdb: ") +
                                 std::strerror(errno));
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // never reachable from another machine
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 1) != 0) {
        const int error = errno;
        ::close(listener_);
        throw std::runtime_error("cannot serve gdb on 127.0.0.1:" + std::to_string(port) + ": " +
                                 std::strerror(error));
    }
    if (!waitReadable(listener_))
        return; // stopped before gdb came: not connected
    do
        fd_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0)
        throw std::runtime_error("no gdb connected on 127.0.0.1:" + std::to_string(port) + ": " +
                                 std::strerror(errno));
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

std::unique_ptr<GdbConnection> GdbConnection::adopt(int fd) {
    std::unique_ptr<GdbConnection> connection(new GdbConnection());
    connection->fd_ = fd;
    return connection;
}

GdbConnection::~GdbConnection() {
    close();
    if (listener_ >= 0)
        ::close(listener_);
}

bool GdbConnection::waitReadable(int fd) const {
    for (;;) {
        if (stopRequested_ && stopRequested_())
            return false;
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, kPollMillis);
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return true; // let the read itself report the error
    }
}

void GdbConnection::close() {
    flush();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    next_ = filled_ = 0;
}

void GdbConnection::flush() {
    size_t sent = 0;
    while (fd_ >= 0 && sent < unsent_.size()) {
        const ssize_t n = ::send(fd_, unsent_.data() + sent, unsent_.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The client is gone or stopped reading: so is the connection.
            unsent_.clear();
            close();
            return;
        }
        sent += static_cast<size_t>(n);
    }
    unsent_.clear();
}

std::optional<char> GdbConnection::readByte(bool wait) {
    if (next_ < filled_)
        return received_[next_++];
    flush(); // what the client waits for before it sends more
    if (fd_ < 0)
        return std::nullopt;
    pollfd p{fd_, POLLIN, 0};
    if (!wait && ::poll(&p, 1, 0) <= 0)
        return std::nullopt;
    if (wait && !waitReadable(fd_)) {
        close(); // a signal ends the session: the run stops at its next tick
        return std::nullopt;
    }
    ssize_t n;
    do
        n = ::recv(fd_, received_.data(), received_.size(), 0);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
        close();
        return std::nullopt;
    }
    filled_ = static_cast<size_t>(n);
    next_ = 1;
    return received_[0];
}

std::optional<std::string> GdbConnection::receive() {
    for (;;) {
        const auto c = readByte(true);
        if (!c)
            return std::nullopt; // gone, perhaps in the middle of a packet
        auto event = framing_.feed(*c);
        if (!event)
            continue;
        const bool good = event->kind == GdbFraming::Event::Kind::Packet;
        unsent_ += good ? '+' : '-';
        if (good)
            return std::move(event->payload);
    }
}

void GdbConnection::send(const std::string& payload) {
    if (fd_ < 0)
        return;
    unsigned sum = 0;
    for (unsigned char c : payload)
        sum += c;
    char tail[4];
    std::snprintf(tail, sizeof tail, "#%02x", sum & 0xFF);
    unsent_ += '$';
    unsent_ += payload;
    unsent_ += tail;
    // A client that asks much without reading gets it in parts, as before.
    if (unsent_.size() >= kMaxUnsent)
        flush();
    // The client acknowledges with '+'; receive() skips it with the rest.
}

bool GdbConnection::interrupted() {
    while (auto c = readByte(false))
        if (*c == '\x03')
            return true;
    return false;
}

} // namespace vandro::debug
