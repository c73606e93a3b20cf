/*
 * Finds the tasks that wait in SDL's lock function and the SDL mutexes they wait for, then reports
 * who holds each mutex and whether the waits form a deadlock. mutexes reads the waiting tasks'
 * stacks through the debug info and returns one Mutex per address, with its waiters and, when
 * known, its holding task. cycle, lines and addTo work only on that list, so mutexes must be
 * called first. A holder is known only when the mutex's owner id matches the self local of another
 * task waiting in the same function.
 */
#include "vandro/debug/lock_report.h"

#include "vandro/sim/hex.h"
#include "vandro/sim/kernel.h"

#include <algorithm>
#include <map>
#include <set>

namespace vandro::debug {

namespace {

// SDL's lock in the port: its parameter is the mutex, its local the
// caller's thread id.
const char* const kSdlLockFunction = "SDL_mutexP";

std::string mutexText(const LockReport::Mutex& m) {
    return m.name.empty() ? "SDL mutex " + sim::hex(m.address)
                          : "SDL mutex " + m.name + " (" + sim::hex(m.address) + ")";
}

std::string priorityText(unsigned priority) {
    return "the task at priority " + std::to_string(priority);
}

} // namespace

LockReport::LockReport(const Symbols* symbols, const Unwinder& unwinder,
                       const sim::GuestMemory& memory, sim::Kernel& kernel)
    : symbols_(symbols), unwinder_(unwinder), memory_(memory), kernel_(kernel) {}

std::vector<LockReport::Mutex> LockReport::mutexes() const {
    // Local variables and member offsets need debug info, so without it no mutex is found.
    if (!symbols_ || !symbols_->hasDebugInfo())
        return {};
    std::map<uint32_t, Mutex> byAddress;
    std::map<uint32_t, unsigned> taskOfId; // SDL thread id -> priority, of the waiting tasks
    // Priorities are visited in ascending order, so waiters end up listed by priority number.
    // Empty slots and ready tasks are passed over.
    for (unsigned p = 0; p < sim::os::kLowestPriority; ++p) {
        const sim::Task* task = kernel_.task(p);
        if (!task || task->ready())
            continue;
        const std::vector<Registers> frames =
            unwinder_.frameRegisters(task->context, true, 64);
        for (const Registers& regs : frames) {
            const uint32_t at = regs[15] - 1; // every frame of a waiting task is at a call
            const FunctionSymbol* f = symbols_->function(at);
            // Frames outside the lock function are passed over until the first frame inside it.
            if (!f || f->name != kSdlLockFunction)
                continue;
            const auto mutex = symbols_->variable("mutex", at, regs, memory_);
            const auto offset = symbols_->memberOffset("mutex", at, "owner");
            // If the mutex or its owner field cannot be read, the search for this task ends.
            if (!mutex || !offset || !memory_.contains(*mutex + *offset, 4))
                break;
            Mutex& m = byAddress[*mutex];
            m.address = *mutex;
            // The owner field holds an SDL thread id, which is compared below with the waiters'
            // self ids.
            m.ownerId = memory_.read32(*mutex + *offset);
            m.waiters.push_back(p);
            if (const auto self = symbols_->variable("self", at, regs, memory_))
                taskOfId[*self] = p;
            // Only the innermost lock frame of each task is used.
            break;
        }
    }
    std::vector<Mutex> out;
    for (auto& [address, m] : byAddress) {
        // An owner id that belongs to no waiting task leaves holder empty.
        if (auto holder = taskOfId.find(m.ownerId); holder != taskOfId.end())
            m.holder = holder->second;
        m.name = symbols_->variableHolding(address, memory_);
        out.push_back(std::move(m));
    }
    return out;
}

std::string LockReport::cycle(const std::vector<Mutex>& mutexes) {
    // A task listed under several mutexes keeps the last one.
    std::map<unsigned, const Mutex*> waitsFor; // task -> the mutex it waits for
    for (const Mutex& m : mutexes)
        for (unsigned waiter : m.waiters)
            waitsFor[waiter] = &m;
    for (const auto& [start, first] : waitsFor) {
        std::vector<std::pair<unsigned, const Mutex*>> path;
        std::set<unsigned> seen;
        unsigned task = start;
        // Follows a task to the mutex it waits for, then to that mutex's holder, and so on; seen
        // stops the walk at the first task met twice.
        while (seen.insert(task).second) {
            const auto next = waitsFor.find(task);
            if (next == waitsFor.end() || !next->second->holder)
                break;
            path.emplace_back(task, next->second);
            task = *next->second->holder;
        }
        // A walk that ends at a mutex with no known holder, or that loops back to some other task,
        // is no cycle from start. Such a loop is found when one of its own tasks is the start. If
        // 3 waits for A held by 5, and 5 waits for B held by 3, the path from 3 is (3, A), (5, B),
        // and task returns to 3.
        if (task != start || path.empty())
            continue;
        std::string text = "deadlock: ";
        for (size_t i = 0; i < path.size(); ++i) {
            text += i == 0 ? priorityText(path[i].first) + " waits for "
                           : ", which waits for ";
            text += mutexText(*path[i].second) + ", held by " +
                    priorityText(*path[i].second->holder);
        }
        return text;
    }
    // Empty when no waits form a cycle.
    return {};
}

std::vector<std::string> LockReport::lines(const std::vector<Mutex>& mutexes) {
    std::vector<std::string> out;
    for (const Mutex& m : mutexes) {
        std::string line = mutexText(m) + ": ";
        // A known holder comes first; an owner id of 0 reads as free, and any other id names a
        // thread that is not waiting in the lock function.
        if (m.holder)
            line += "held by " + priorityText(*m.holder);
        else if (m.ownerId == 0)
            line += "free";
        else
            line += "held by SDL thread " + std::to_string(m.ownerId) +
                    " (a task that waits elsewhere)";
        line += "; waited for by ";
        for (size_t i = 0; i < m.waiters.size(); ++i)
            line += (i ? ", " : "") + priorityText(m.waiters[i]);
        out.push_back(line);
    }
    return out;
}

void LockReport::addTo(ReportFields& fields, const std::vector<Mutex>& mutexes) {
    if (mutexes.empty())
        return;
    fields.emplace_back("mutexes", static_cast<int64_t>(mutexes.size()));
    for (size_t i = 0; i < mutexes.size(); ++i) {
        const Mutex& m = mutexes[i];
        const std::string key = "mutex_" + std::to_string(i) + "_";
        fields.emplace_back(key + "address", int64_t{m.address});
        if (!m.name.empty())
            fields.emplace_back(key + "name", m.name);
        // holder_priority is written only when the holder is known.
        if (m.holder)
            fields.emplace_back(key + "holder_priority", int64_t{*m.holder});
        std::string waiters;
        // Waiter priorities are joined by spaces, such as "2 5".
        for (unsigned w : m.waiters)
            waiters += (waiters.empty() ? "" : " ") + std::to_string(w);
        fields.emplace_back(key + "waiter_priorities", waiters);
    }
}

} // namespace vandro::debug
