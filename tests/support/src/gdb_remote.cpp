/*
 * Speaks the GDB remote protocol over one loopback TCP socket held in fd_: the constructor retries
 * connect until the stub listens, sendPacket frames and checksums a payload, and reply reads the
 * next packet and acknowledges it, so request is one exchange.
 */
#include "sim_support/gdb_remote.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace sim_support {

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

// Binding port 0 lets the system choose an unused port, which getsockname reads back before the
// socket is closed.
int freeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

GdbRemote::GdbRemote(int port) {
    // 200 tries 50 ms apart make the ten seconds; a failed socket is closed and a new one made for
    // each try.
    for (int attempt = 0; attempt < 200 && fd_ < 0; ++attempt) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(port);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const int yes = 1; // as gdb does: no waiting to fill a segment
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            fd_ = fd;
        } else {
            close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

GdbRemote::~GdbRemote() {
    if (fd_ >= 0)
        close(fd_);
}

void GdbRemote::sendRaw(const std::string& bytes) {
    send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

void GdbRemote::sendPacket(const std::string& payload) {
    // The checksum is the byte sum modulo 256 in two lowercase hex digits, so "g" (0x67) goes out
    // as "$g#67".
    unsigned sum = 0;
    for (unsigned char c : payload)
        sum += c;
    char tail[4];
    std::snprintf(tail, sizeof tail, "#%02x", sum & 0xFF);
    sendRaw("$" + payload + tail);
}

std::string GdbRemote::reply() {
    std::string text;
    bool inside = false;
    // Bytes before '$', such as the stub's '+' acknowledgements, are dropped; the two checksum
    // bytes after '#' are read but not checked.
    for (char c; recv(fd_, &c, 1, 0) == 1;) {
        if (c == '$') {
            inside = true;
        } else if (inside && c == '#') {
            char checksum[2];
            recv(fd_, checksum, 2, MSG_WAITALL);
            sendRaw("+");
            return text;
        } else if (inside) {
            text += c;
        }
    }
    return text;
}

std::string GdbRemote::request(const std::string& payload) {
    sendPacket(payload);
    return reply();
}

} // namespace sim_support
