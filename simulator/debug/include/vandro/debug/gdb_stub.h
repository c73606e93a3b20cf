#pragma once

#include "vandro/debug/firmware_symbols.h"
#include "vandro/debug/gdb_connection.h"

#include <cstdint>
#include <iosfwd>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vandro::sim {
class Machine;
struct CpuContext;
struct RunEnd;
struct Task;
} // namespace vandro::sim

namespace vandro::debug {

class StopReporter;

// gdb's remote protocol over the machine: registers, memory, software
// breakpoints, single steps, continue and interrupt, write watchpoints, and
// the module's tasks as threads (thread id = priority + 1). While gdb holds
// the module stopped, the machine does not run, and virtual time stands.
class GdbStub {
  public:
    // Waits for gdb to connect; the module stays stopped at its first
    // instruction until gdb continues it.
    // `stopRequested` ends the wait for gdb, and for its packets (a signal).
    GdbStub(uint16_t port, sim::Machine& machine, const StopReporter& reporter, std::ostream& log,
            std::function<bool()> stopRequested);
    // Over a client already connected (tests, fuzzing).
    GdbStub(std::unique_ptr<GdbConnection> connection, sim::Machine& machine,
            const StopReporter& reporter, std::ostream& log);
    ~GdbStub();

    // A client is connected and has not detached.
    bool attached() const;

    uint64_t beforeSlice(sim::Task& task, uint64_t budget, bool& step);
    void afterSlice(sim::Task& task, const sim::CpuContext& context);
    // A CPU access to a watched page: true when a watchpoint wants it, and
    // the CPU stops before the instruction that makes it.
    bool watchAccess(uint32_t address, uint32_t size, bool write);
    bool breakpoint(sim::Task& task, uint32_t pc);
    // The run ended: a fault is shown to gdb as a signal first, then the end.
    void finish(const sim::RunEnd& end);

  private:
    enum class Mode { Stopped, Continue, Step };
    struct Breakpoint {
        uint32_t size = 4; // 2: Thumb
        std::vector<uint8_t> original;
    };
    struct Watch {
        char type = '2'; // gdb's Z types: 2 write, 3 read, 4 access
        uint32_t size = 0;
        std::vector<uint8_t> value;
    };

    void serve(); // packets until gdb resumes the module
    std::string handle(const std::string& packet);
    std::string stopReply() const;
    std::string readRegisters(unsigned thread) const;
    std::string writeRegisters(unsigned thread, const std::string& hex);
    std::string readMemory(uint32_t address, uint32_t length) const;
    std::string writeMemory(uint32_t address, const std::string& hex);
    std::string threadList() const;
    std::string threadInfo(unsigned thread) const;
    std::string query(const std::string& packet);
    std::string libraries() const;
    std::string resume(const std::string& actions);
    std::string insert(char type, uint32_t address, uint32_t size);
    std::string remove(char type, uint32_t address, uint32_t size);
    void plant(uint32_t address);
    void unplant(uint32_t address);
    void unwatchUnused();
    bool changedByFirmware(uint32_t& address);
    void refreshWatchValues();
    sim::Task* thread(unsigned id) const;
    void stop(int signal, unsigned priority);

    sim::Machine& machine_;
    const StopReporter& reporter_;
    std::ostream& log_;
    std::unique_ptr<GdbConnection> connection_;
    FirmwareSymbols firmware_; // offered to gdb as a library: where backtraces end
    bool replyOwed_ = false; // gdb waits for the stop that ends a continue or step
    Mode mode_ = Mode::Stopped;
    int signal_ = 5;
    std::string stopExtra_;
    unsigned stopTask_ = 0;    // the priority of the task that stopped
    unsigned stepTask_ = 0;    // the task a step belongs to
    unsigned selected_ = 0;    // thread for register packets (0: the stopped task)
    bool detached_ = false;
    uint32_t steppingOver_ = 0; // a breakpoint lifted for one step, 0 for none
    uint32_t resumeAt_ = 0;     // the breakpoint a task stopped at, until it goes on
    unsigned resumeTask_ = 0;
    std::map<uint32_t, Breakpoint> breakpoints_;
    std::map<uint32_t, Watch> watches_;
    std::optional<std::pair<uint32_t, char>> hitWatch_; // the watch the CPU stopped for
    uint32_t watchResumeAt_ = 0;  // a task stopped by a watch resumes here...
    unsigned watchResumeTask_ = 0;
    bool passingWatch_ = false;   // ...running that instruction with watches let through
    std::set<uint32_t> watchedPages_; // pages the CPU reaches through its slow path
};

} // namespace vandro::debug
