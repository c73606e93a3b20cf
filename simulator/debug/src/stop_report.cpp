/*
 * Turns the end of a simulated run into two outputs: an explanation for a person, and a flat list
 * of key/value report fields. StopReporter::explain reads a RunEnd. A stop site gives the stopped
 * task with its registers and backtrace. A time limit gives the current task, and a deadlock gives
 * only its kind. For a hang with a site, a time limit or a deadlock, the other kernel tasks are
 * appended as well. Each task becomes a TaskPlace built from the kernel's task, the symbol table
 * and the unwinder. StopExplanation::text renders it as indented lines, and addTo flattens the
 * same data into prefixed fields.
 */
#include "vandro/debug/stop_report.h"

#include "vandro/sim/hex.h"
#include "vandro/sim/kernel.h"
#include "vandro/sim/run_control.h"

#include <cstdio>

namespace vandro::debug {

using sim::hex;

namespace {

// Derives a task's state from its wait reason. A semaphore wait counts as timed only while
// ticksLeft is nonzero. An unlisted wait value yields an empty string.
const char* stateOf(const sim::Task& task) {
    switch (task.wait) {
    case sim::Wait::None:
        return "ready";
    case sim::Wait::Delay:
        return "waits for a delay";
    case sim::Wait::Semaphore:
        return task.ticksLeft ? "waits for a semaphore, with a time-out"
                              : "waits for a semaphore, for ever";
    case sim::Wait::Device:
        return "waits for a device";
    }
    return "";
}

std::string taskTitle(const TaskPlace& task) {
    return "the task at priority " + std::to_string(task.priority) + " (entry " + task.entry + ")";
}

// Appends one numbered line per frame, starting at #0. When the unwinder found no frame, it
// appends a single placeholder line instead.
void addFrames(std::string& text, const std::vector<Frame>& frames) {
    for (size_t i = 0; i < frames.size(); ++i)
        text += "    #" + std::to_string(i) + " " + frames[i].describe() + "\n";
    if (frames.empty())
        text += "    (no frames: the pc lies outside the module)\n";
}

// Joins the function names in frame order with " <- ". For example, frames [step, run, main] give
// "step <- run <- main". The result is empty when there are no frames.
std::string backtraceLine(const std::vector<Frame>& frames) {
    std::string line;
    for (const Frame& f : frames)
        line += (line.empty() ? "" : " <- ") + f.functionName();
    return line;
}

// Flattens one task into fields under prefix: its identity and state, then the top frame's pc,
// function and source when known, then the whole backtrace as one line. When a register context
// was captured, it adds the sixteen core registers and cpsr. Finally it adds each frame under
// frame_<i>_, where index 0 is the front frame, as in text().
void addTaskFields(ReportFields& fields, const std::string& prefix, const TaskPlace& task) {
    fields.emplace_back(prefix + "task_priority", int64_t{task.priority});
    fields.emplace_back(prefix + "task_entry", task.entry);
    fields.emplace_back(prefix + "task_state", task.state);
    if (!task.frames.empty()) {
        const Frame& top = task.frames.front();
        fields.emplace_back(prefix + "pc", int64_t{top.pc});
        fields.emplace_back(prefix + "function", top.functionName());
        if (top.line) {
            fields.emplace_back(prefix + "file", top.line->file);
            fields.emplace_back(prefix + "line", int64_t{top.line->line});
        }
    }
    fields.emplace_back(prefix + "backtrace", backtraceLine(task.frames));
    if (task.registers) {
        // The order follows the regs array of the context, so indices 13, 14 and 15 are reported
        // as sp, lr and pc.
        static const char* names[16] = {"r0", "r1", "r2",  "r3",  "r4",  "r5", "r6", "r7",
                                        "r8", "r9", "r10", "r11", "r12", "sp", "lr", "pc"};
        for (unsigned i = 0; i < 16; ++i)
            fields.emplace_back(prefix + "register_" + names[i], int64_t{task.registers->regs[i]});
        fields.emplace_back(prefix + "register_cpsr", int64_t{task.registers->cpsr});
    }
    for (size_t i = 0; i < task.frames.size(); ++i) {
        const std::string key = prefix + "frame_" + std::to_string(i) + "_";
        fields.emplace_back(key + "pc", int64_t{task.frames[i].pc});
        fields.emplace_back(key + "function", task.frames[i].functionName());
        if (task.frames[i].line)
            fields.emplace_back(key + "source", task.frames[i].location());
    }
}

} // namespace

// Starts with kind. The address is shown only when addressInText is set, and is phrased with the
// access when there is one, e.g. ", reading address ...". Then come the detail lines, the stopped
// task's top frame, title, state and backtrace, and each other task with its backtrace.
std::string StopExplanation::text() const {
    std::string out = kind;
    if (address && addressInText) {
        out += !access.empty() ? ", " + access + " address " + hex(*address) : " at " + hex(*address);
        // Any address below 0x1000, e.g. 0x10, is labelled a null pointer.
        if (*address < 0x1000)
            out += " (a null pointer)";
    }
    out += "\n";
    for (const std::string& line : details)
        out += "  " + line + "\n";
    if (task) {
        const std::vector<Frame>& frames = task->frames;
        if (!frames.empty()) {
            out += "  in " + frames.front().functionName();
            if (frames.front().line)
                out += " at " + frames.front().location();
            out += "\n";
        }
        out += "  " + taskTitle(*task) + ", " + task->state + "\n  backtrace:\n";
        addFrames(out, frames);
    }
    for (const TaskPlace& other : others) {
        out += "  " + taskTitle(other) + ", " + other.state + ":\n";
        addFrames(out, other.frames);
    }
    return out;
}

// Unlike text(), this adds stop_address even when addressInText is false. The access "writing"
// maps to "write" and any other access to "read". Other tasks are keyed by priority: priority 3
// gives task_3_task_state, task_3_pc and so on.
void StopExplanation::addTo(ReportFields& fields) const {
    fields.emplace_back("stop_kind", kind);
    if (address)
        fields.emplace_back("stop_address", int64_t{*address});
    if (!access.empty())
        fields.emplace_back("stop_access", access == "writing" ? "write" : "read");
    if (task)
        addTaskFields(fields, "stop_", *task);
    for (const TaskPlace& other : others)
        addTaskFields(fields, "task_" + std::to_string(other.priority) + "_", other);
}

std::string StopReporter::entryName(uint32_t entry) const {
    // The low bit is cleared before the lookup, so entry 0x8001 is found as a function starting at
    // 0x8000. Without symbols or a match, the raw hex entry is shown.
    const FunctionSymbol* f = symbols_ ? symbols_->function(entry & ~1u) : nullptr;
    return f ? f->shown : hex(entry);
}

TaskPlace StopReporter::place(const sim::Task& task, const std::string& state) const {
    TaskPlace place;
    place.priority = task.priority;
    place.entry = entryName(task.entry);
    // An empty state asks for the one derived from the task's wait reason.
    place.state = state.empty() ? stateOf(task) : state;
    // A waiting task stopped in a firmware call: its pc is the return address.
    place.frames = unwinder_.backtrace(task.context, !task.ready());
    return place;
}

void StopReporter::addOthers(StopExplanation& e, unsigned except) const {
    // Visits priorities from 0 up to but not including kLowestPriority. Passing kLowestPriority as
    // except therefore skips no task.
    for (unsigned p = 0; p < sim::os::kLowestPriority; ++p)
        if (const sim::Task* task = kernel_.task(p); task && p != except)
            e.others.push_back(place(*task, ""));
}

// A stop site takes precedence over the outcome. Without a site, only a time limit or a deadlock
// yields an explanation, and every other outcome yields nothing.
std::optional<StopExplanation> StopReporter::explain(const sim::RunEnd& end) const {
    StopExplanation e;
    if (end.site) {
        const sim::StopSite& site = *end.site;
        e.kind = site.kind;
        e.address = site.address;
        if (site.access == sim::StopSite::Access::Read)
            e.access = "reading";
        else if (site.access == sim::StopSite::Access::Write)
            e.access = "writing";
        TaskPlace place;
        place.priority = site.priority;
        const sim::Task* task = kernel_.task(site.priority);
        // A site whose priority has no kernel task is still reported, with "?" as its entry.
        place.entry = task ? entryName(task->entry) : "?";
        place.state = "stopped here";
        // inService is passed as the second argument of the backtrace, just as place() passes it
        // for a task that is not ready.
        place.frames = unwinder_.backtrace(site.context, site.inService);
        place.registers = site.context;
        if (place.frames.empty() && site.inService && site.slot) {
            // A call made as a tail call returns to the firmware: start at the slot.
            sim::CpuContext atSlot = site.context;
            // regs[15] is the pc. The retried walk passes false, so it starts from the slot
            // itself.
            atSlot.regs[15] = site.slot;
            place.frames = unwinder_.backtrace(atSlot, false);
        }
        e.task = std::move(place);
        // Only a hang lists the other tasks here; other stops at a site show just the stopped
        // task.
        if (end.outcome == sim::Outcome::Hang)
            addOthers(e, site.priority);
        return e;
    }
    if (end.outcome == sim::Outcome::TimeLimit) {
        // The task that ran last is the one that kept the module from ending.
        e.kind = "the time limit was reached";
        sim::Task* current = kernel_.current();
        if (current)
            e.task = place(*current, current->ready() ? "running" : "");
        addOthers(e, current ? current->priority : sim::os::kLowestPriority);
        return e;
    }
    if (end.outcome == sim::Outcome::Deadlock) {
        // The main task alone may be stuck while the sound engine's tasks run.
        e.kind = kernel_.deadlocked()
                     ? "deadlock: every task waits for a semaphore that no one can post"
                     : "deadlock: the main task waits for a semaphore that no task posts";
        addOthers(e, sim::os::kLowestPriority);
        return e;
    }
    return std::nullopt;
}

} // namespace vandro::debug
