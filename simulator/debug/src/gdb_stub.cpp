/*
 * Bridges a gdb client to the simulated machine. beforeSlice and afterSlice run around a task's
 * slice, breakpoint stops at a set breakpoint, and finish reports the run's end; each may stop the
 * module and call serve, which answers packets until gdb resumes or leaves. Each kernel task
 * appears as a thread numbered priority+1. Breakpoints replace code with undefined instructions,
 * lifted for one stepped instruction on resume. Watchpoints combine a memory filter that flags
 * accesses with a comparison of saved values after each slice.
 */
#include "vandro/debug/gdb_stub.h"

#include "vandro/debug/stop_report.h"
#include "vandro/sim/machine.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <set>
#include <stdexcept>

namespace vandro::debug {

namespace {

// Breakpoints are permanently undefined instructions, which the CPU always
// traps: ARM's udf #0xfdee and Thumb's 0xdefe.
constexpr uint32_t kArmBreakpoint = 0xE7FFDEFE;
constexpr uint16_t kThumbBreakpoint = 0xDEFE;
constexpr unsigned kRegisterCount = 17;         // r0-r15, cpsr
// A watchpoint keeps a copy of what it watches and marks its pages slow for
// the guest: a client may watch up to this much, in this many places (gdb
// asks for a variable's size, and falls back to stepping for more).
constexpr uint32_t kMaxWatchBytes = 4096;
// insert answers E01 past these caps, except that re-setting a watch at an existing address is
// allowed at the cap.
constexpr size_t kMaxWatches = 64;
constexpr size_t kMaxBreakpoints = 4096;

// Target description served through qXfer:features: seventeen 32-bit registers in the order
// readRegisters writes them, r0 to r15 then cpsr.
const char* const kTargetXml =
    "<?xml version=\"1.0\"?><!DOCTYPE target SYSTEM \"gdb-target.dtd\">"
    // No operating system: gdb then reads the firmware's stubs as a library
    // through qXfer:libraries, and does not look for Linux's.
    "<target><architecture>arm</architecture><osabi>none</osabi>"
    "<feature name=\"org.gnu.gdb.arm.core\">"
    "<reg name=\"r0\" bitsize=\"32\"/><reg name=\"r1\" bitsize=\"32\"/>"
    "<reg name=\"r2\" bitsize=\"32\"/><reg name=\"r3\" bitsize=\"32\"/>"
    "<reg name=\"r4\" bitsize=\"32\"/><reg name=\"r5\" bitsize=\"32\"/>"
    "<reg name=\"r6\" bitsize=\"32\"/><reg name=\"r7\" bitsize=\"32\"/>"
    "<reg name=\"r8\" bitsize=\"32\"/><reg name=\"r9\" bitsize=\"32\"/>"
    "<reg name=\"r10\" bitsize=\"32\"/><reg name=\"r11\" bitsize=\"32\"/>"
    "<reg name=\"r12\" bitsize=\"32\"/>"
    "<reg name=\"sp\" bitsize=\"32\" type=\"data_ptr\"/>"
    "<reg name=\"lr\" bitsize=\"32\"/>"
    "<reg name=\"pc\" bitsize=\"32\" type=\"code_ptr\"/>"
    "<reg name=\"cpsr\" bitsize=\"32\"/>"
    "</feature></target>";

// Two lowercase digits per byte, high nibble first: {0x12, 0xab} gives "12ab".
std::string hexBytes(const uint8_t* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Register values go out in target byte order: 0x12345678 becomes "78563412".
std::string hexWord(uint32_t value) {
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4); // little-endian target, little-endian host
    return hexBytes(bytes, 4);
}

// What comes from the client is checked to the letter: anything but hex
// digits, an odd count of them or a number past 32 bits is refused (the
// packet is answered with an error), never read as some other number.
int digit(char c) {
    const int value = hexDigit(c);
    if (value < 0)
        throw std::invalid_argument("not a hex digit");
    return value;
}

// An odd length or any non-hex character throws; "0aff" gives {0x0a, 0xff}.
std::vector<uint8_t> parseHex(const std::string& text) {
    if (text.size() % 2 != 0)
        throw std::invalid_argument("an odd number of hex digits");
    std::vector<uint8_t> out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2)
        out.push_back(static_cast<uint8_t>(digit(text[i]) * 16 + digit(text[i + 1])));
    return out;
}

// At most eight digits keeps the value within 32 bits, so it never wraps; "" and "123456789" are
// refused.
uint32_t number(const std::string& text) {
    if (text.empty() || text.size() > 8)
        throw std::invalid_argument("not a 32-bit hex number");
    uint32_t value = 0;
    for (char c : text)
        value = value * 16 + static_cast<uint32_t>(digit(c));
    return value;
}

std::string hexNumber(uint64_t value) {
    char text[20];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

// Logs the port, builds the connection, then installs watchAccess as the memory's watch filter.
// The destructor removes the filter because the lambda captures this.
GdbStub::GdbStub(uint16_t port, sim::Machine& machine, const StopReporter& reporter,
                 std::ostream& log, std::function<bool()> stopRequested)
    : machine_(machine), reporter_(reporter), log_(log) {
    log_ << "vandro-sim: waiting for gdb on 127.0.0.1:" << port << std::endl;
    connection_ = std::make_unique<GdbConnection>(port, std::move(stopRequested));
    if (connection_->connected())
        log_ << "vandro-sim: gdb connected" << std::endl;
    machine_.memory().setWatchFilter(
        [this](uint32_t address, uint32_t size, bool write) {
            return watchAccess(address, size, write);
        });
}

// Takes an existing connection and, unlike the port constructor, installs no watch filter.
GdbStub::GdbStub(std::unique_ptr<GdbConnection> connection, sim::Machine& machine,
                 const StopReporter& reporter, std::ostream& log)
    : machine_(machine), reporter_(reporter), log_(log), connection_(std::move(connection)) {}

bool GdbStub::attached() const {
    return !detached_ && connection_->connected();
}

GdbStub::~GdbStub() {
    machine_.memory().setWatchFilter(nullptr);
}

// Thread ids are task priority plus one, so id 3 is the priority-2 task. Ids 0 and -1 mean the
// task of the last stop.
sim::Task* GdbStub::thread(unsigned id) const {
    if (id == 0 || id == static_cast<unsigned>(-1))
        return machine_.kernel().task(stopTask_);
    return machine_.kernel().task(id - 1);
}

// Records why and where the module stopped, and points gdb's selected thread back at the stopped
// task.
void GdbStub::stop(int signal, unsigned priority) {
    mode_ = Mode::Stopped;
    signal_ = signal;
    stopTask_ = priority;
    selected_ = 0;
}

// Returns the budget for this slice; returning 1 with step set runs one instruction. The
// watchpoint pass-over is tested before the breakpoint step-over, so the instruction that stopped
// on a watch runs once even with a breakpoint on it.
uint64_t GdbStub::beforeSlice(sim::Task& task, uint64_t budget, bool& step) {
    if (detached_ || !connection_->connected())
        return budget;
    // A client interrupt stops with SIGINT (2) in the task about to run.
    if (mode_ != Mode::Stopped && connection_->interrupted())
        stop(2, task.priority);
    if (mode_ == Mode::Stopped) {
        if (!replyOwed_ && breakpoints_.empty() && stopTask_ == 0)
            stopTask_ = task.priority; // the first stop: where the module starts
        serve();
        machine_.cpu().load(task.context); // gdb may have changed its registers
        if (detached_ || !connection_->connected())
            return budget;
    }
    const uint32_t pc = task.context.regs[15];
    // Only the same task resuming at the pc where breakpoint() stopped it steps over that
    // breakpoint. resumeAt_ is cleared at once, so this applies to one slice.
    const bool resuming = resumeAt_ == pc && resumeTask_ == task.priority;
    resumeAt_ = 0;
    if (task.priority == watchResumeTask_ && pc == watchResumeAt_) {
        // The instruction a watchpoint stopped before: it runs now, once,
        // whatever gdb left inserted.
        watchResumeAt_ = 0;
        // passingWatch_ makes watchAccess ignore this instruction's accesses and makes afterSlice
        // resave the watched values.
        passingWatch_ = true;
        if (breakpoints_.count(pc)) {
            unplant(pc);
            steppingOver_ = pc;
        }
        step = true;
        return 1;
    }
    if (resuming && breakpoints_.count(pc)) {
        // Resuming from a breakpoint: lift it for one instruction.
        unplant(pc);
        steppingOver_ = pc;
        step = true;
        return 1;
    }
    if (mode_ == Mode::Step && task.priority == stepTask_) {
        step = true;
        return 1;
    }
    return budget;
}

// Re-plants a breakpoint lifted for a step-over unless gdb removed it meanwhile. It then stops
// for, in this order, a CPU watch hit, a write-watched value changed some other way, or a finished
// single step.
void GdbStub::afterSlice(sim::Task& task, const sim::CpuContext& context) {
    if (steppingOver_ && breakpoints_.count(steppingOver_))
        plant(steppingOver_);
    steppingOver_ = 0;
    if (passingWatch_) {
        passingWatch_ = false;
        refreshWatchValues(); // what that instruction wrote is no news
    }
    // A hit counts only if the CPU reports one and watchAccess recorded which watch it was.
    const bool cpuWatch = machine_.cpu().watchHit().has_value() && hitWatch_;
    if (mode_ == Mode::Stopped) {
        hitWatch_.reset();
        return; // a breakpoint met during the slice
    }
    uint32_t address = 0;
    if (cpuWatch) {
        // gdb expects an ARM watchpoint to stop before the access: it steps
        // the instruction itself, with the watchpoints out, and then reads
        // the value.
        const auto [start, type] = *hitWatch_;
        hitWatch_.reset();
        stop(5, task.priority);
        // Names the kind and start of the watch, e.g. "watch:20001000;" for a write watch at
        // 0x20001000; '3' is rwatch and '4' awatch.
        stopExtra_ = std::string(type == '2' ? "watch" : type == '3' ? "rwatch" : "awatch") + ":" +
                     hexNumber(start) + ";";
        // The pc of the instruction that was stopped before: beforeSlice runs it once, unwatched,
        // when this task next starts there.
        watchResumeAt_ = context.regs[15];
        watchResumeTask_ = task.priority;
    } else if (!watches_.empty() && changedByFirmware(address)) {
        stop(5, task.priority);
        stopExtra_ = "watch:" + hexNumber(address) + ";";
    } else if (mode_ == Mode::Step && task.priority == stepTask_) {
        stop(5, task.priority);
    }
}

// Returns true when an access overlaps a watch of the matching kind. Ranges overlap when each
// starts before the other ends: a 4-byte access at 0x1002 overlaps a 2-byte watch at 0x1004, since
// 0x1002 < 0x1006 and 0x1004 < 0x1006.
bool GdbStub::watchAccess(uint32_t address, uint32_t size, bool write) {
    if (passingWatch_ || detached_)
        return false;
    for (const auto& [start, watch] : watches_) {
        if (!(address < start + watch.size && start < address + size))
            continue;
        // Type '4' wants any access, '2' writes only, '3' reads only.
        const bool wanted = watch.type == '4' || (write ? watch.type == '2' : watch.type == '3');
        if (wanted) {
            hitWatch_ = std::make_pair(start, watch.type);
            return true;
        }
    }
    return false;
}

// Resaves each watch's current contents; a watch whose memory cannot be read keeps its old copy.
void GdbStub::refreshWatchValues() {
    for (auto& [start, watch] : watches_) {
        try {
            machine_.memory().read(start, watch.value.data(), watch.size);
        } catch (const std::exception&) {
        }
    }
}

// Stops with SIGTRAP (5) only where a breakpoint is set, and returns whether it did.
bool GdbStub::breakpoint(sim::Task& task, uint32_t pc) {
    if (!breakpoints_.count(pc))
        return false;
    stop(5, task.priority);
    resumeAt_ = pc; // the next slice of this task steps over it
    resumeTask_ = task.priority;
    return true;
}

// Changes made by the firmware on the module's behalf (file reads), and by
// the CPU where it could not stop before the access (imprecise faults).
bool GdbStub::changedByFirmware(uint32_t& address) {
    for (auto& [start, watch] : watches_) {
        if (watch.type != '2')
            continue;
        std::vector<uint8_t> now(watch.size);
        try {
            machine_.memory().read(start, now.data(), now.size());
        } catch (const std::exception&) {
            // Unreadable memory is skipped, not reported as a change.
            continue;
        }
        // The new contents become the baseline, so each change is reported once.
        if (now != watch.value) {
            watch.value = now;
            address = start;
            return true;
        }
    }
    return false;
}

// Unless gdb killed the module, reports the end as a signal, lets gdb inspect a fault site first,
// then sends W (exit code) or X (signal) and closes.
void GdbStub::finish(const sim::RunEnd& end) {
    if (detached_ || !connection_->connected())
        return;
    if (end.outcome == sim::Outcome::Stopped && !replyOwed_)
        return; // killed by gdb
    // Outcomes the switch does not list, other than Returned, are sent as 9 as well.
    int signal = 0;
    switch (end.outcome) {
    case sim::Outcome::GuestFault:
        signal = 11; // SIGSEGV
        break;
    case sim::Outcome::Aborted:
        signal = 6; // SIGABRT
        break;
    case sim::Outcome::UnknownService:
        signal = 4; // SIGILL
        break;
    case sim::Outcome::TimeLimit:
    case sim::Outcome::Deadlock:
    case sim::Outcome::Hang:
    case sim::Outcome::Stopped:
        signal = 9;
        break;
    default:
        break;
    }
    if (signal && signal != 9 && end.site) {
        // Let gdb look at the fault before the module is gone.
        stop(signal, end.site->priority);
        serve();
    }
    // The exit status is the result's low byte: a result of 0x101 sends "W1".
    if (end.outcome == sim::Outcome::Returned)
        connection_->send("W" + hexNumber(static_cast<uint32_t>(end.result) & 0xFF));
    else
        connection_->send("X" + hexNumber(signal ? signal : 9));
    connection_->close();
}

void GdbStub::serve() {
    // A resume answered earlier owes gdb its stop reply, which goes out now that the module has
    // stopped again.
    if (replyOwed_) {
        connection_->send(stopReply());
        replyOwed_ = false;
    }
    while (mode_ == Mode::Stopped) {
        const auto packet = connection_->receive();
        // A lost connection detaches: breakpoints are restored to their original code, watched
        // pages are unmarked and the module keeps running.
        if (!packet) {
            log_ << "vandro-sim: gdb went away; the module goes on\n";
            detached_ = true;
            mode_ = Mode::Continue;
            for (auto& bp : breakpoints_)
                unplant(bp.first);
            breakpoints_.clear();
            watches_.clear();
            unwatchUnused();
            return;
        }
        const std::string reply = handle(*packet);
        // Resume packets leave Stopped and get no immediate reply; their stop reply follows at the
        // next serve. A detach or kill still sends its reply.
        if (mode_ == Mode::Stopped || detached_)
            connection_->send(reply);
    }
    // The module runs on: what was answered goes out now.
    connection_->flush();
}

// T, the signal as two hex digits, the thread and any watch detail: "T05thread:3;watch:1000;" is
// SIGTRAP in the priority-2 task.
std::string GdbStub::stopReply() const {
    char head[8];
    std::snprintf(head, sizeof head, "T%02x", signal_);
    return head + std::string("thread:") + hexNumber(stopTask_ + 1) + ";" + stopExtra_;
}

// Dispatches on the first character. Any exception from parsing or memory access answers E01, and
// an unknown packet gets the empty unsupported reply.
std::string GdbStub::handle(const std::string& p) {
    if (p.empty())
        return "";
    try {
        switch (p[0]) {
        case '?':
            return stopReply();
        case 'g':
            return readRegisters(selected_);
        case 'G':
            return writeRegisters(selected_, p.substr(1));
        case 'p': {
            const std::string all = readRegisters(selected_);
            const uint32_t n = number(p.substr(1));
            // Register n is the n-th eight-digit group of the g reply: n 15 (pc) is characters 120
            // to 127, and n 16 is cpsr.
            return n < kRegisterCount ? all.substr(n * 8, 8) : "E01";
        }
        case 'P': {
            const size_t eq = p.find('=');
            const uint32_t n = number(p.substr(1, eq - 1));
            sim::Task* task = thread(selected_);
            if (!task || n >= kRegisterCount)
                return "E01";
            const auto bytes = parseHex(p.substr(eq + 1));
            if (bytes.size() != 4)
                return "E01"; // a register is one word
            uint32_t value = 0;
            std::memcpy(&value, bytes.data(), 4);
            (n < 16 ? task->context.regs[n] : task->context.cpsr) = value;
            return "OK";
        }
        case 'm': {
            const size_t comma = p.find(',');
            // m<address>,<length>, both hex; a malformed field makes number throw and the reply is
            // E01.
            return readMemory(number(p.substr(1, comma - 1)), number(p.substr(comma + 1)));
        }
        case 'M': {
            const size_t comma = p.find(',');
            const size_t colon = p.find(':');
            return writeMemory(number(p.substr(1, comma - 1)), p.substr(colon + 1));
        }
        case 'c':
        case 's':
            // c<addr> or s<addr> first moves the pc of the selected task's fallback, the stopped
            // task. The step is bound to the stopped task.
            if (p.size() > 1)
                if (sim::Task* task = thread(0))
                    task->context.regs[15] = number(p.substr(1));
            mode_ = p[0] == 'c' ? Mode::Continue : Mode::Step;
            stepTask_ = stopTask_;
            stopExtra_.clear();
            // Nothing is sent now; the T reply goes out on the next stop.
            replyOwed_ = true;
            return "";
        case 'H': {
            if (p.size() > 2 && p[1] == 'g') {
                const std::string id = p.substr(2);
                // Hg selects the thread for g, G, p and P; -1 maps to 0, the stopped task.
                selected_ = id == "-1" ? 0 : number(id);
            }
            return "OK";
        }
        case 'T':
            // Thread-alive check: the id minus one is the task's priority.
            return machine_.kernel().task(number(p.substr(1)) - 1) ? "OK" : "E01";
        case 'q':
        case 'Q':
            return query(p);
        case 'Z':
        case 'z': {
            // Z<type>,<address>,<kind or length>
            const size_t c1 = p.find(',', 3);
            const size_t c2 = p.find(',', c1 + 1);
            const uint32_t address = number(p.substr(3, c1 - 3));
            const uint32_t size = number(p.substr(c1 + 1, c2 - c1 - 1));
            return p[0] == 'Z' ? insert(p[1], address, size) : remove(p[1], address, size);
        }
        case 'k':
            // Ends the whole run with Outcome::Stopped; finish then sends nothing more because
            // detached_ is set.
            machine_.control().stop(sim::Outcome::Stopped, "killed by gdb");
            mode_ = Mode::Continue;
            detached_ = true;
            return "";
        case 'D':
            // Detaching restores every planted instruction and unmarks watched pages before the
            // module runs on.
            for (auto& bp : breakpoints_)
                unplant(bp.first);
            breakpoints_.clear();
            watches_.clear();
            unwatchUnused();
            detached_ = true;
            mode_ = Mode::Continue;
            return "OK";
        case 'v':
            // Only continue and step, with or without a signal, are offered; resume reads just the
            // action letter, lowercased.
            if (p == "vCont?")
                return "vCont;c;C;s;S";
            if (p.rfind("vCont;", 0) == 0)
                return resume(p.substr(6));
            if (p.rfind("vKill", 0) == 0) {
                machine_.control().stop(sim::Outcome::Stopped, "killed by gdb");
                detached_ = true;
                mode_ = Mode::Continue;
                return "OK";
            }
            return "";
        default:
            return "";
        }
    } catch (const std::exception&) {
        return "E01";
    }
}

// vCont's actions, "s:TID;c": the first one that names a task, or the
// default one; a step steps that task alone, the others run as they would.
std::string GdbStub::resume(const std::string& actions) {
    char action = 'c';
    unsigned task = stopTask_;
    size_t start = 0;
    while (start < actions.size()) {
        // Each action runs to the next ';' or the end. In "s:3;c", 's:3' names thread 3, so the
        // priority-2 task steps and the scan stops; a bare "c" sets the default but the scan goes
        // on.
        const size_t end = std::min(actions.find(';', start), actions.size());
        const std::string one = actions.substr(start, end - start);
        const size_t colon = one.find(':');
        const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(one[0])));
        if (colon != std::string::npos) {
            const std::string id = one.substr(colon + 1);
            // Ids -1 and 0 choose no task, and such an action is passed over.
            if (id != "-1" && id != "0") {
                action = kind;
                task = number(id) - 1;
                break;
            }
        } else {
            action = kind;
        }
        start = end + 1;
    }
    mode_ = action == 's' ? Mode::Step : Mode::Continue;
    stepTask_ = task;
    stopExtra_.clear();
    replyOwed_ = true;
    return "";
}

std::string GdbStub::query(const std::string& p) {
    // Library transfer is offered only when a firmware path is known.
    if (p.rfind("qSupported", 0) == 0)
        return std::string("PacketSize=4000;qXfer:features:read+;vContSupported+") +
               (firmware_.path().empty() ? "" : ";qXfer:libraries:read+");
    const bool features = p.rfind("qXfer:features:read:target.xml:", 0) == 0;
    if (features || p.rfind("qXfer:libraries:read::", 0) == 0) {
        // Both transfers read offset,length; an 'm' reply has more to come and 'l' is the last
        // part. For a 600-byte document, offset 0 length 0x100 gives 'm' and 256 bytes, while
        // offset 0x200 gives 'l' and the last 88.
        const std::string range =
            p.substr(features ? std::strlen("qXfer:features:read:target.xml:")
                              : std::strlen("qXfer:libraries:read::"));
        const size_t comma = range.find(',');
        const size_t offset = number(range.substr(0, comma));
        const size_t length = number(range.substr(comma + 1));
        const std::string xml = features ? std::string(kTargetXml) : libraries();
        if (offset >= xml.size())
            return "l";
        const std::string part = xml.substr(offset, length);
        return (offset + part.size() >= xml.size() ? "l" : "m") + part;
    }
    if (p == "qfThreadInfo")
        return threadList();
    if (p == "qsThreadInfo")
        return "l";
    if (p == "qC")
        return "QC" + hexNumber(stopTask_ + 1);
    if (p == "qAttached")
        return "1";
    if (p.rfind("qThreadExtraInfo,", 0) == 0) {
        // The extra info is hex-encoded text; "qThreadExtraInfo," is 17 characters.
        const std::string text = threadInfo(number(p.substr(17)));
        return hexBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    if (p.rfind("qSymbol", 0) == 0)
        return "OK";
    return "";
}

// The firmware's stubs as a library whose only section lies where they do.
std::string GdbStub::libraries() const {
    char address[16];
    std::snprintf(address, sizeof address, "0x%x", firmware_.textAddress());
    return "<library-list><library name=\"" + firmware_.path() + "\"><section address=\"" +
           address + "\"/></library></library-list>";
}

std::string GdbStub::threadList() const {
    std::string out;
    // Priorities 0-63 are scanned. The whole list goes in the first reply, and qsThreadInfo ends
    // it with 'l'.
    for (unsigned priority = 0; priority < 64; ++priority)
        if (machine_.kernel().task(priority))
            out += (out.empty() ? "m" : ",") + hexNumber(priority + 1);
    return out.empty() ? "l" : out;
}

std::string GdbStub::threadInfo(unsigned id) const {
    const sim::Task* task = machine_.kernel().task(id - 1);
    if (!task)
        return "gone";
    return "priority " + std::to_string(task->priority) + ", entry " +
           reporter_.entryName(task->entry) + (task->ready() ? "" : ", waiting");
}

// Sixteen core registers then cpsr, eight hex digits each: 136 characters.
std::string GdbStub::readRegisters(unsigned id) const {
    const sim::Task* task = thread(id);
    if (!task)
        return "E01";
    std::string out;
    for (unsigned i = 0; i < 16; ++i)
        out += hexWord(task->context.regs[i]);
    return out + hexWord(task->context.cpsr);
}

std::string GdbStub::writeRegisters(unsigned id, const std::string& hex) {
    sim::Task* task = thread(id);
    const auto bytes = parseHex(hex);
    // A short G packet is refused; bytes past the seventeenth register are ignored.
    if (!task || bytes.size() < kRegisterCount * 4)
        return "E01";
    for (unsigned i = 0; i < kRegisterCount; ++i) {
        uint32_t value;
        std::memcpy(&value, &bytes[i * 4], 4);
        (i < 16 ? task->context.regs[i] : task->context.cpsr) = value;
    }
    return "OK";
}

std::string GdbStub::readMemory(uint32_t address, uint32_t length) const {
    // The reply must fit the packet size gdb was offered.
    if (length > GdbFraming::kMaxPayload / 2 || !machine_.memory().contains(address, length))
        return "E01";
    std::vector<uint8_t> bytes(length);
    // The range is checked before reading, and a zero-length read answers an empty string.
    if (length == 0)
        return "";
    machine_.memory().read(address, bytes.data(), length);
    // gdb sees the code as it was, not the breakpoints planted in it.
    for (const auto& [at, bp] : breakpoints_)
        for (uint32_t i = 0; i < bp.size; ++i)
            if (at + i >= address && at + i - address < length)
                bytes[at + i - address] = bp.original[i];
    return hexBytes(bytes.data(), bytes.size());
}

// The range is checked against the decoded byte count, and an empty write still answers OK.
std::string GdbStub::writeMemory(uint32_t address, const std::string& hex) {
    const auto bytes = parseHex(hex);
    if (!machine_.memory().contains(address, bytes.size()))
        return "E01";
    if (!bytes.empty())
        machine_.memory().write(address, bytes.data(), bytes.size());
    return "OK";
}

// Overwrites the code with the trap matching the breakpoint's size and tells the CPU those bytes
// changed.
void GdbStub::plant(uint32_t address) {
    Breakpoint& bp = breakpoints_.at(address);
    if (bp.size == 2)
        machine_.memory().write16(address, kThumbBreakpoint);
    else
        machine_.memory().write32(address, kArmBreakpoint);
    machine_.cpu().invalidate(address, bp.size);
}

// Puts back the saved original bytes; the entry stays in breakpoints_.
void GdbStub::unplant(uint32_t address) {
    Breakpoint& bp = breakpoints_.at(address);
    machine_.memory().write(address, bp.original.data(), bp.original.size());
    machine_.cpu().invalidate(address, bp.size);
}

// The pages under a watchpoint take the CPU's slow path (reads too where a
// read or access watchpoint lies); the others go back to its fast path.
void GdbStub::unwatchUnused() {
    // Page numbers are address >> 12, so an 8-byte watch at 0x1ffc spans pages 1 and 2. A page
    // watches reads if any watch on it is not write-only.
    std::map<uint32_t, bool> pages; // page -> reads watched
    for (const auto& [start, watch] : watches_)
        for (uint32_t page = start >> 12; page <= (start + watch.size - 1) >> 12; ++page)
            pages[page] = pages[page] || watch.type != '2';
    // Pages no longer under any watch leave the slow path, and the rest are re-marked with their
    // current read flag.
    for (uint32_t page : watchedPages_)
        if (!pages.count(page))
            machine_.memory().watchPage(page << 12, false);
    watchedPages_.clear();
    for (const auto& [page, reads] : pages) {
        machine_.memory().watchPage(page << 12, true, reads);
        watchedPages_.insert(page);
    }
}

std::string GdbStub::insert(char type, uint32_t address, uint32_t size) {
    if (type == '0' || type == '1') {
        // Setting the same address twice keeps the first breakpoint and its saved original.
        if (breakpoints_.count(address))
            return "OK";
        // An ARM instruction is a word, a Thumb one a halfword, each aligned.
        const uint32_t bytes = size == 4 ? 4 : 2;
        if (address % bytes != 0 || !machine_.memory().contains(address, bytes) ||
            breakpoints_.size() >= kMaxBreakpoints)
            return "E01";
        Breakpoint bp;
        bp.size = bytes;
        bp.original.resize(bytes);
        // The original is read before planting, so unplant and readMemory can restore it.
        machine_.memory().read(address, bp.original.data(), bytes);
        breakpoints_[address] = bp;
        plant(address);
        return "OK";
    }
    if (type == '2' || type == '3' || type == '4') {
        if (!machine_.memory().contains(address, size) || size == 0 || size > kMaxWatchBytes ||
            (watches_.size() >= kMaxWatches && !watches_.count(address)))
            return "E01";
        Watch watch;
        watch.type = type;
        watch.size = size;
        watch.value.resize(size);
        machine_.memory().read(address, watch.value.data(), size);
        watches_[address] = watch;
        // Re-marks pages so the new watch's range takes the slow path.
        unwatchUnused();
        return "OK";
    }
    return "";
}

// Removing an absent entry still answers OK. The size is ignored, so watches are keyed by address
// alone.
std::string GdbStub::remove(char type, uint32_t address, uint32_t) {
    if (type == '0' || type == '1') {
        if (breakpoints_.count(address)) {
            // During a step-over the instruction is already lifted, and afterSlice finds the entry
            // gone and does not re-plant it.
            if (steppingOver_ != address)
                unplant(address);
            breakpoints_.erase(address);
        }
        return "OK";
    }
    if (type == '2' || type == '3' || type == '4') {
        watches_.erase(address);
        unwatchUnused();
        return "OK";
    }
    return "";
}

} // namespace vandro::debug
