// What a client sends vandro-sim's GDB stub: any bytes, framed or not. The
// stub reads them through its connection from a socket pair, as from gdb,
// and serves them against a machine with one task, stopped and continued as
// the packets ask. It answers everything with a reply, an error or nothing;
// it never faults, and never reads or writes host memory outside guest RAM
// (the sanitizers watch).
#include "vandro/debug/gdb_connection.h"
#include "vandro/debug/gdb_stub.h"
#include "vandro/debug/stop_report.h"
#include "vandro/sim/guest_layout.h"
#include "vandro/sim/host_io.h"
#include "vandro/sim/machine.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace sim = vandro::sim;
namespace debug = vandro::debug;
namespace layout = vandro::sim::layout;

class QuietHost : public sim::HostIo {
  public:
    sim::KeyState keys(uint64_t) override { return {}; }
    bool wantsPictures() const override { return false; }
};

// One machine for every input: a task to stop, its code in RAM.
struct Fixture {
    Fixture()
        : machine(sim::Settings{}, host, log, std::filesystem::temp_directory_path()),
          reporter(nullptr, machine.memory(), machine.kernel()) {
        machine.kernel().createTask(layout::kModuleBase, 0, layout::kModuleBase - 4, 10);
    }
    QuietHost host;
    std::ostringstream log;
    sim::Machine machine;
    debug::StopReporter reporter;
};

// Input: the first byte's low bit chooses. 1: the rest is the client's byte
// stream as it is. 0: the rest is payloads, one a line, each sent as a packet
// with a right checksum, so that the commands themselves are reached.
std::string clientBytes(const uint8_t* data, size_t size) {
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1)
        return rest;
    std::string stream;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find('\n', start);
        if (end == std::string::npos)
            end = rest.size();
        const std::string payload = rest.substr(start, end - start);
        unsigned sum = 0;
        for (unsigned char c : payload)
            sum += c;
        char tail[4];
        std::snprintf(tail, sizeof tail, "#%02x", sum & 0xFF);
        stream += "$" + payload + tail;
        start = end + 1;
    }
    return stream;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    if (size < 1 || size > 0x10000)
        return 0;
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return 0;
    // The client sends everything at once (what the socket holds: a stream
    // longer than that is cut) and hangs up its sending side; its replies
    // are drained after each slice. The stub's side does not block, so a
    // burst of replies larger than the socket holds ends the session as a
    // client that stopped reading would. No thread and no waiting: an input
    // costs its own work.
    const int client = fds[1];
    const std::string bytes = clientBytes(data, size);
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent,
                                 MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    ::shutdown(client, SHUT_WR);
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    auto drain = [client] {
        char sink[4096];
        while (::recv(client, sink, sizeof sink, MSG_DONTWAIT) > 0) {
        }
    };
    {
        sim::Task& task = *fixture.machine.kernel().task(10);
        task.context = sim::CpuContext::startingAt(layout::kModuleBase, layout::kModuleBase - 4,
                                                   0, 0);
        debug::GdbStub stub(debug::GdbConnection::adopt(fds[0]), fixture.machine,
                            fixture.reporter, fixture.log);
        // Slices as the machine runs them, without running code: the stub
        // serves packets whenever it holds the task stopped.
        for (int slice = 0; slice < 256 && stub.attached(); ++slice) {
            bool step = false;
            stub.beforeSlice(task, 1000, step);
            stub.afterSlice(task, task.context);
            stub.breakpoint(task, task.context.regs[15]);
            drain();
        }
    }
    drain();
    ::close(client);
    fixture.log.str({});
    return 0;
}
