/*
 * Accumulates guest instruction counts per task priority and per call stack, then turns them into
 * three reports: a text table of each function's self and total share, a folded-stack listing and
 * an SVG flame graph. sample adds each slice's cycles under a key made of the priority followed by
 * up to kDepth return addresses from the unwinder. functions, namedStacks and folded all read that
 * stack map and resolve addresses to names lazily through nameOf, whose cache names_ is filled
 * even from const methods. write derives three paths with ProfileFiles::at and writes one report
 * to each.
 */
#include "vandro/debug/profiler.h"

#include "vandro/debug/flame_graph.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <stdexcept>

namespace vandro::debug {

namespace {
// Caps each stored stack at 48 addresses, so one sample key holds at most 49 values, with the
// priority in front.
constexpr size_t kDepth = 48;

// Width 5 with one decimal: part 25 of whole 200 gives " 12.5%". A zero whole gives "  0.0%"
// instead of dividing by zero.
std::string percent(uint64_t part, uint64_t whole) {
    char text[16];
    std::snprintf(text, sizeof text, "%5.1f%%", whole ? 100.0 * part / whole : 0.0);
    return text;
}
} // namespace

void Profiler::sample(unsigned priority, const std::string& taskName,
                      const sim::CpuContext& context, uint64_t cycles) {
    // A slice that ran nothing is dropped before unwinding, so it costs no unwind and adds no
    // zero-count stack.
    if (cycles == 0)
        return;
    cycles_ += cycles;
    byTask_[priority] += cycles;
    // emplace keeps the first name seen for a priority; a later task at the same priority is still
    // reported under that first name.
    taskNames_.emplace(priority, taskName);
    std::vector<uint32_t> key = unwinder_.addresses(context, false, kDepth);
    // The priority in front keeps identical stacks of different tasks apart; namedStacks reads
    // key[0] back as the priority and functions skips it.
    key.insert(key.begin(), priority);
    stacks_[key] += cycles;
}

const std::string& Profiler::nameOf(uint32_t pc) const {
    auto found = names_.find(pc);
    if (found != names_.end())
        return found->second;
    // The low bit of pc marks Thumb code and is cleared before symbolising.
    const Frame frame = unwinder_.symbolise(pc & ~1u, (pc & 1u) != 0);
    std::string name = frame.functionName();
    // Without a function symbol the address itself, Thumb bit cleared, becomes the name, as in
    // "0x00008000".
    if (!frame.function) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08x", pc & ~1u);
        name = text;
    }
    // The returned reference points into a std::map, whose elements stay put on later inserts, so
    // callers may keep it.
    return names_.emplace(pc, name).first->second;
}

std::vector<Profiler::Entry> Profiler::functions() const {
    std::map<std::string, Entry> all;
    for (const auto& [key, count] : stacks_) {
        std::set<std::string> seen;
        for (size_t i = 1; i < key.size(); ++i) {
            const std::string& name = nameOf(key[i]);
            Entry& e = all[name];
            e.function = name;
            // Only the innermost address, key[1], earns self time; each distinct name earns the
            // stack's count once in total. A stack f, g, f (innermost first) with count 10 gives f
            // self 10 and total 10, and g total 10.
            if (i == 1)
                e.self += count;
            if (seen.insert(name).second)
                e.total += count; // recursion counts once
        }
    }
    std::vector<Entry> out;
    for (auto& entry : all)
        out.push_back(entry.second);
    // Stable, so functions with equal self time keep the map's alphabetical order.
    std::stable_sort(out.begin(), out.end(),
                     [](const Entry& a, const Entry& b) { return a.self > b.self; });
    return out;
}

std::string Profiler::text(size_t top) const {
    std::string out = "guest instructions: " + std::to_string(cycles_) + " (stacks sampled every " +
                      std::to_string(period_) + ")\n\nby task:\n";
    for (const auto& [priority, count] : byTask_)
        out += "  " + percent(count, cycles_) + " " + std::to_string(count) + "  priority " +
               std::to_string(priority) + " (" + taskNames_.at(priority) + ")\n";
    // Self time finds the hot spots; total time (with what a function calls)
    // shows where they are reached from, main and the game's loop among them.
    std::vector<Entry> all = functions();
    // Prints the first top entries of all in its current order; it is called twice with all
    // re-sorted in between.
    const auto list = [&](const char* title) {
        out += std::string("\n") + title + "\n      self    total  function\n";
        for (size_t i = 0; i < all.size() && i < top; ++i)
            out += "  " + percent(all[i].self, cycles_) + "  " + percent(all[i].total, cycles_) +
                   "  " + all[i].function + "\n";
    };
    list("by self instructions (the function's own code):");
    // Stable, so equal totals keep their order by self time.
    std::stable_sort(all.begin(), all.end(),
                     [](const Entry& a, const Entry& b) { return a.total > b.total; });
    list("by total instructions (with the functions it calls):");
    return out;
}

std::map<std::vector<std::string>, uint64_t> Profiler::namedStacks() const {
    std::map<std::vector<std::string>, uint64_t> named;
    for (const auto& [key, count] : stacks_) {
        std::vector<std::string> stack{"priority " + std::to_string(key[0]) + " " +
                                       taskNames_.at(key[0])};
        // Walks the addresses backwards, outermost first, so each named stack runs from the task
        // label at the root down to the innermost function.
        for (size_t i = key.size(); i-- > 1;)
            stack.push_back(nameOf(key[i]));
        // Distinct addresses that resolve to the same names merge here, their counts added.
        named[stack] += count;
    }
    return named;
}

std::string Profiler::folded() const {
    std::string out;
    for (const auto& [stack, count] : namedStacks()) {
        std::string line;
        for (const std::string& name : stack)
            line += (line.empty() ? "" : ";") + name;
        out += line + " " + std::to_string(count) + "\n";
    }
    return out;
}

std::string Profiler::svg(const std::string& title) const {
    return FlameGraph(namedStacks()).svg(title);
}

ProfileFiles ProfileFiles::at(const std::string& path) {
    const std::string svg = ".svg";
    // A path ending in ".svg" (and longer than it) gives the stem: "out/p.svg" yields "out/p.txt",
    // "out/p.folded" and "out/p.svg". Any other path, such as "prof", yields "prof", "prof.folded"
    // and "prof.svg".
    if (path.size() > svg.size() && path.compare(path.size() - svg.size(), svg.size(), svg) == 0) {
        const std::string stem = path.substr(0, path.size() - svg.size());
        return {stem + ".txt", stem + ".folded", path};
    }
    return {path, path + ".folded", path + ".svg"};
}

void Profiler::write(const std::string& path, const std::string& title) const {
    const ProfileFiles files = ProfileFiles::at(path);
    // All three reports are built into the initializer list before any file is opened.
    for (const auto& [file, content] : {std::pair{files.text, text()},
                                        std::pair{files.folded, folded()},
                                        std::pair{files.svg, svg(title)}}) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << content;
        // Closing first makes a failed final flush show in the stream state. The first file that
        // fails throws, and the files after it are not written.
        out.close();
        if (!out)
            throw std::runtime_error("cannot write the profile '" + file + "'");
    }
}

} // namespace vandro::debug
