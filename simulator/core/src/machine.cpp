/*
 * Builds one simulated device around an ExecutionCore and drives it. The constructor wires memory,
 * kernel, heap and guard, display, sound, files and devices together, and installs every service
 * set into one ServiceTable. load places a module and starts AppMain as a task, and run loops
 * until RunControl reports a stop. Each pass delivers due device events (kernel ticks, panel
 * refreshes, sound completions) unless the running task masks interrupts. It then runs the highest
 * ready task for a slice bounded by the next event, or moves the clock forward when no task is
 * ready. Guest supervisor calls arrive in supervisorCall, which runs the service and halts the CPU
 * when scheduling must be revisited.
 */
#include "vandro/sim/machine.h"

#include "vandro/sim/guest_layout.h"
#include "vandro/sim/hex.h"

#include <modimage/services.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <ostream>

namespace vandro::sim {

namespace {

constexpr uint32_t kAppReturnStub = layout::kAppReturnStub;
constexpr uint32_t kTaskReturnStub = layout::kTaskReturnStub;
// kNever stands for no time limit, so std::min against untilCycle_ leaves the other bounds
// unchanged.
constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

} // namespace

Machine::Machine(const Settings& settings, HostIo& host, std::ostream& log,
                 const std::filesystem::path& folder)
    : Machine(settings, host, log, folder,
              std::make_unique<ExecutionCore>(settings.directMemory, settings.preciseFaults),
              nullptr) {}

Machine::Machine(const Settings& settings, HostIo& host, std::ostream& log,
                 const std::filesystem::path& folder, ExecutionCore& core)
    : Machine(settings, host, log, folder, nullptr, &core) {}

// core_ refers to the shared core when one is given, and to ownCore_ otherwise. For the tick
// source, 100 MHz with 1000 µs ticks passes 100'000'000*1000/1'000'000 = 100'000 as the bound of
// the drawn tick phase.
Machine::Machine(const Settings& settings, HostIo& host, std::ostream& log,
                 const std::filesystem::path& folder, std::unique_ptr<ExecutionCore> own,
                 ExecutionCore* shared)
    : settings_(settings), host_(host), log_(log), clock_(settings.clockHz),
      schedule_(settings.scheduleSeed),
      ownCore_(std::move(own)), core_(shared ? *shared : *ownCore_), memory_(core_.memory()),
      cpu_(core_.cpu()),
      kernel_(memory_, settings.tickStart, kTaskReturnStub),
      heap_(layout::kHeapBase, layout::kHeapAreaSize,
            std::min<uint32_t>(settings.heapLimit, layout::kHeapAreaSize),
            settings.failAllocations, settings.heapGuardBytes),
      guard_(memory_, heap_),
      panel_(memory_, kernel_, clock_, host, settings.refreshHz,
             schedule_.draw(Schedule::Stream::RefreshPhase, settings.clockHz / settings.refreshHz)),
      waveOut_(memory_, kernel_, clock_, host, settings.waveQueue), drive_(folder),
      driveSpace_(settings.driveLimit), files_(driveSpace_, settings.openFiles),
      wallClock_(kernel_, settings.dateMicros, settings.tickStart, settings.tickMicros),
      randomSource_(settings.randomSeed, settings.hostEntropy),
      services_(modimage::services()),
      ticks_(schedule_.draw(Schedule::Stream::TickPhase,
                            settings.clockHz * settings.tickMicros / 1'000'000),
             settings.clockHz * settings.tickMicros, 1'000'000),
      untilCycle_(settings.untilMicros ? clock_.fromMicros(*settings.untilMicros) : kNever),
      kernelServices_(kernel_, control_, log), memoryServices_(heap_, guard_, cpu_, control_),
      displayServices_(panel_, host, clock_), audioServices_(waveOut_),
      fileServices_(drive_, files_, searches_), debugServices_(log, control_),
      faultEntry_(memory_, kernel_, control_),
      deviceServices_(devices_) {
    devices_.add("clock", wallClock_);
    devices_.add("random", randomSource_);
    core_.startRun(clock_, *this);
    if (schedule_.perturbed())
        waveOut_.setDrainSpread(schedule_, clock_.fromMicros(Schedule::kDrainSpreadMicros));
    // CPU accesses below the main stack now fault, and faulted() names them a stack overflow.
    memory_.unmapForCpu(layout::kMainStackGuard, layout::kMainStackGuardSize);
    installFirmware();
    // What a service writes for the module may run past a heap block.
    memory_.setHostWriteObserver([this](uint32_t address, uint64_t size) {
        if (serving_)
            memoryServices_.firmwareWrote(services_.name(*serving_), address, size);
    });
}

Machine::~Machine() {
    // The observer captures this, while memory_ belongs to the core, which a borrowed core can
    // keep alive after this Machine.
    memory_.setHostWriteObserver(nullptr);
}

void Machine::installFirmware() {
    kernelServices_.install(services_);
    memoryServices_.install(services_);
    textServices_.install(services_);
    displayServices_.install(services_);
    audioServices_.install(services_);
    fileServices_.install(services_);
    debugServices_.install(services_);
    faultEntry_.install(services_);
    deviceServices_.install(services_);
    // Where AppMain and task bodies return to: a call into the firmware that
    // never comes back.
    memory_.write32(kAppReturnStub, ServiceTable::callInstruction(ServiceTable::kAppReturn));
    // AppMain's task and every other task created through the kernel's default return address come
    // back here.
    memory_.write32(kTaskReturnStub, ServiceTable::callInstruction(ServiceTable::kTaskReturn));
}

void Machine::writeModulePath(const std::string& path) {
    std::vector<uint8_t> text;
    // Each byte of the path becomes a 16-bit little-endian unit with a zero high byte. The path is
    // cut to kModulePathSize/2-1 units so that, with the two-byte terminator, the text fills at
    // most kModulePathSize bytes.
    for (unsigned char c : path.substr(0, layout::kModulePathSize / 2 - 1)) {
        text.push_back(c);
        text.push_back(0);
    }
    text.push_back(0);
    text.push_back(0);
    memory_.write(layout::kModulePathText, text.data(), text.size());
}

LoadedModule Machine::load(const std::vector<uint8_t>& image, const std::string& fileName) {
    const LoadedModule module = loadModule(image, memory_, services_);
    writeModulePath(drive_.guestPathOf(fileName));
    core_.loaded();
    // stackTop is one word below the area's end, and createTask's (top+4)&~7 then starts the stack
    // at the aligned end.
    const uint32_t stackTop = layout::kMainStackArea + layout::kMainStackAreaSize - 4;
    // AppMain receives the guest address of its path text and returns into kAppReturnStub.
    const uint8_t err = kernel_.createTask(module.appMain, layout::kModulePathText, stackTop,
                                           settings_.mainPriority, kAppReturnStub);
    if (err != os::kNoErr)
        throw LoadError("cannot start AppMain's task at priority " +
                        std::to_string(settings_.mainPriority));
    // The serial lets checkMainTaskWait tell AppMain's task apart from a later task at the same
    // priority.
    mainSerial_ = kernel_.task(settings_.mainPriority)->serial;
    return module;
}

uint64_t Machine::nextDeviceEvent() const {
    return std::min({ticks_.next(), panel_.nextEvent(), waveOut_.nextEvent()});
}

void Machine::processDueEvents() {
    for (;;) {
        const uint64_t tick = ticks_.next();
        const uint64_t refresh = panel_.nextEvent();
        const uint64_t sound = waveOut_.nextEvent();
        const uint64_t first = std::min({tick, refresh, sound});
        // Every event due at or before now is delivered one at a time, earliest first, because
        // each delivery moves that source's next time. On a tie the tick goes first, then the
        // refresh, then sound.
        if (first > clock_.cycles() || control_.stopped())
            return;
        if (first == tick) {
            ticks_.advance();
            kernel_.tick();
            checkMainTaskWait();
            // The host may end the run at any tick by answering false.
            if (!host_.tick(clock_.toMicros(tick)))
                control_.stop(Outcome::Stopped, "stopped by the user");
            displayServices_.tick();
        } else if (first == refresh) {
            panel_.refresh();
        } else {
            waveOut_.complete();
        }
    }
}

void Machine::checkTimeLimit() {
    if (clock_.cycles() >= untilCycle_)
        control_.stop(Outcome::TimeLimit,
                      "time limit reached at " + secondsText(clock_.micros()));
}

// The sound engine's tasks run on by themselves, so a main task that can no
// longer run never leaves every task waiting: it waits for a semaphore
// without a time-out, and no task posts it for deadlockMicros of virtual
// time. A module whose main task is meant to sleep that long on a semaphore
// waits with a time-out (or runs with a longer --deadlock-after).
void Machine::checkMainTaskWait() {
    if (settings_.deadlockMicros == 0)
        return;
    const Task* main = kernel_.task(settings_.mainPriority);
    if (!main || main->serial != mainSerial_ || main->wait != Wait::Semaphore ||
        main->ticksLeft != 0)
        return;
    // Example: with tickMicros 1000, a wait begun at tick 500 and checked at tick 3500 gives
    // 3'000'000 µs, which stops the run under a deadlockMicros of 2'000'000.
    const uint64_t waited = uint64_t{kernel_.ticks() - main->waitTick} * settings_.tickMicros;
    if (waited < settings_.deadlockMicros)
        return;
    control_.stop(Outcome::Deadlock, "deadlock: the main task has waited " + secondsText(waited) +
                                         " for semaphore " + hex(main->semaphore) +
                                         ", which no task posted");
}

RunEnd Machine::run() {
    // The CPU may have served other machines before: only this run's share counts.
    const uint64_t start = hostCycles();
    const uint64_t translatedBefore = cpu_.hostTime().translated();
    while (!control_.stopped()) {
        Task* current = kernel_.current();
        // A mask holds events back only while its task is ready to run.
        const bool masked = current && current->ready() && current->interruptsMasked;
        if (!masked)
            processDueEvents();
        checkTimeLimit();
        if (control_.stopped())
            break;
        if (Task* next = kernel_.highestReady())
            runSlice(*next);
        else
            idle();
    }
    hostCycles_ += hostCycles() - start;
    hostCyclesTranslated_ += cpu_.hostTime().translated() - translatedBefore;
    return control_.end();
}

void Machine::idle() {
    if (kernel_.deadlocked()) {
        control_.stop(Outcome::Deadlock,
                      kernel_.tasksAlive() == 0
                          ? "every task has ended, and AppMain never returned"
                          : "every task waits for a semaphore that no one can post");
        return;
    }
    // The clock moves to the next device event or the time limit, whichever comes first.
    clock_.jumpTo(std::min(nextDeviceEvent(), untilCycle_));
}

void Machine::runSlice(Task& task) {
    kernel_.setCurrent(task);
    const unsigned priority = task.priority;
    const uint64_t serial = task.serial;
    cpu_.load(task.context);
    const uint64_t now = clock_.cycles();
    // A masked task ignores panel and sound events and runs until the next tick, or for 1 cycle
    // when that tick is already due. Example: now 1000 and next tick 900 give an end of 1001.
    uint64_t end = task.interruptsMasked ? now + (ticks_.next() > now ? ticks_.next() - now : 1)
                                         : nextDeviceEvent();
    end = std::min(end, untilCycle_);
    uint64_t budget = end > now ? end - now : 1;
    bool step = false;
    if (hook_)
        budget = std::max<uint64_t>(1, hook_->beforeSlice(task, budget, step));
    const uint64_t before = clock_.instructions();
    Cpu::Stop stop = Cpu::Stop::Budget;
    if (!control_.stopped())
        stop = step ? cpu_.step() : runTo(budget);
    const uint64_t ran = clock_.instructions() - before;
    instructionsByPriority_[priority] += ran;
    // A fault entry resuming a fault's registers: they are the task's now.
    if (auto resumed = faultEntry_.takeResume())
        cpu_.load(*resumed);
    if (stop == Cpu::Stop::Fault)
        faulted(task);
    if (hook_ && kernel_.task(priority) == &task && task.serial == serial)
        hook_->afterSlice(task, cpu_, ran);
    Task* still = kernel_.task(priority);
    if (still && still->serial == serial)
        cpu_.save(still->context);
}

// Translated code stops for an interrupt only between its blocks. A perturbed
// schedule lands it on an instruction instead: the slice runs in blocks to a
// little before its end and steps the rest, and some instructions past it.
Cpu::Stop Machine::runTo(uint64_t budget) {
    // Unperturbed slices run in whole blocks. Otherwise the slice runs budget-kSteppedBefore in
    // blocks and then steps until the clock reaches now + budget plus a landing drawn from 0 to
    // kLandingSpread. A budget of kSteppedBefore or less is stepped throughout.
    if (!schedule_.perturbed())
        return cpu_.run(budget);
    const uint64_t end = clock_.cycles() + budget +
                         schedule_.draw(Schedule::Stream::Landing, Schedule::kLandingSpread + 1);
    Cpu::Stop stop = Cpu::Stop::Budget;
    if (budget > Schedule::kSteppedBefore)
        stop = cpu_.run(budget - Schedule::kSteppedBefore);
    while (stop == Cpu::Stop::Budget && clock_.cycles() < end)
        stop = cpu_.step();
    return stop;
}

void Machine::faulted(Task& task) {
    const CpuFault& fault = *cpu_.fault();
    const bool trap = fault.kind == CpuFault::Kind::Breakpoint || fault.kind == CpuFault::Kind::Undefined;
    // A trap the hook claims is cleared, and the task later resumes at the trapping instruction's
    // address.
    if (trap && hook_ && hook_->breakpoint(task, fault.pc)) {
        cpu_.clearFault();
        cpu_.setReg(15, fault.pc);
        return;
    }
    // A module that handles its own faults (a SIGSEGV handler) runs on.
    if (faultEntry_.deliver(task, fault, cpu_))
        return;
    StopSite site;
    site.kind = fault.kindText();
    if (fault.kind == CpuFault::Kind::BadAccess) {
        site.address = fault.address;
        site.access = fault.write ? StopSite::Access::Write : StopSite::Access::Read;
        // The guard range is [kMainStackGuard, kMainStackGuard+kMainStackGuardSize); the unsigned
        // subtraction follows the >= test, so it cannot wrap.
        if (fault.address >= layout::kMainStackGuard &&
            fault.address - layout::kMainStackGuard < layout::kMainStackGuardSize)
            site.kind = "stack overflow into the guard below the main task's stack";
    }
    site.priority = task.priority;
    site.context = fault.context;
    site.context.regs[15] = fault.pc;
    control_.stop(Outcome::GuestFault,
                  fault.summary(memory_) + " in the task at priority " +
                      std::to_string(task.priority) + "\n" + fault.registers(),
                  std::move(site));
}

void Machine::supervisorCall(uint32_t number) {
    const Service* service = services_.find(number);
    ServiceCall call(cpu_, memory_);
    const bool wasStopped = control_.stopped();
    // The arguments are copied before the service runs, because the service's result overwrites
    // r0.
    const uint32_t args[4] = {cpu_.reg(0), cpu_.reg(1), cpu_.reg(2), cpu_.reg(3)};
    if (!service) {
        StopSite site;
        site.kind = "call of " + services_.name(number) + ", a firmware service vandro-sim does not provide";
        control_.stop(Outcome::UnknownService,
                      "the module called " + services_.name(number) +
                          ", a firmware service vandro-sim does not provide (called from " +
                          hex(call.returnAddress()) + ")",
                      std::move(site));
        serviceEnded(number, args, wasStopped);
        // Halting returns control to run, which then sees the stop.
        cpu_.halt();
        return;
    }
    try {
        // serving_ is cleared on both the normal and the fault path. Exceptions other than
        // GuestAccessError propagate.
        serving_ = number;
        (*service)(call);
        serving_.reset();
    } catch (const GuestAccessError& e) {
        serving_.reset();
        CpuFault fault;
        cpu_.save(fault.context);
        StopSite site;
        site.kind = "memory access outside guest RAM in " + services_.name(number);
        site.address = e.address();
        // A service touching memory outside guest RAM stops the run as a guest fault carrying the
        // registers at the call.
        control_.stop(Outcome::GuestFault,
                      "guest fault in " + services_.name(number) + ": " + e.what() +
                          " (called from " + hex(call.returnAddress()) + ")\n" + fault.registers(),
                      std::move(site));
    }
    serviceEnded(number, args, wasStopped);
    if (haltNeeded())
        cpu_.halt();
}

// A call that ended the run leaves where it was made; the hook hears of
// every call.
void Machine::serviceEnded(uint32_t number, const uint32_t (&args)[4], bool wasStopped) {
    Task* task = kernel_.current();
    auto& site = control_.site();
    // Without a hook there is nothing to do unless this very call made the stop. A site left by an
    // earlier stop is not overwritten.
    if (!hook_ && (wasStopped || !site))
        return;
    CpuContext context;
    cpu_.save(context);
    context.regs[15] = cpu_.reg(14); // a slot is `svc; bx lr`: the caller resumes at lr
    if (!wasStopped && site && task) {
        site->inService = true;
        site->slot = cpu_.reg(15) - 4; // past the slot's svc
        site->priority = task->priority;
        site->context = context;
    }
    if (!hook_)
        return;
    ServiceCallRecord record;
    record.number = number;
    for (unsigned i = 0; i < 4; ++i)
        record.args[i] = args[i];
    record.sp = context.regs[13];
    record.result = cpu_.reg(0);
    record.returnAddress = cpu_.reg(14);
    record.priority = task ? task->priority : 0;
    // waits is true when the call left the task not ready, for example after a pend, a delay or a
    // device wait.
    record.waits = task && !task->ready();
    record.context = &context;
    hook_->serviceCalled(record);
}

bool Machine::haltNeeded() {
    if (control_.stopped())
        return true;
    Task* current = kernel_.current();
    // For example, a post that wakes a higher priority task ends the slice here so that run can
    // switch tasks.
    if (!current || !current->ready() || kernel_.highestReady() != current)
        return true;
    // Leaving a critical section lets the interrupts it held back in.
    return !current->interruptsMasked && nextDeviceEvent() <= clock_.cycles();
}

RunStats Machine::stats() const {
    RunStats s;
    s.virtualMicros = clock_.micros();
    s.instructions = clock_.instructions();
    s.framesFlushed = panel_.framesFlushed();
    s.audioBuffersPlayed = waveOut_.buffersPlayed();
    s.audioUnderruns = waveOut_.underruns();
    s.heapBlocksHeld = heap_.blocksHeld();
    s.heapBytesHeld = heap_.bytesHeld();
    s.tasksAlive = kernel_.tasksAlive();
    s.livePriorities = kernel_.livePriorities();
    s.heapAllocations = heap_.allocations();
    s.heapPeakBytes = heap_.peakBytes();
    for (unsigned p = 0; p < instructionsByPriority_.size(); ++p)
        if (instructionsByPriority_[p] > 0)
            s.instructionsByPriority[p] = instructionsByPriority_[p];
    s.hostCycles = hostCycles_;
    s.hostCyclesTranslated = hostCyclesTranslated_;
    return s;
}

} // namespace vandro::sim
