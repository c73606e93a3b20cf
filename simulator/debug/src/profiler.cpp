#include "vandro/debug/profiler.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <stdexcept>

namespace vandro::debug {

namespace {
constexpr size_t kDepth = 48;

std::string percent(uint64_t part, uint64_t whole) {
    char text[16];
    std::snprintf(text, sizeof text, "%5.1f%%", whole ? 100.0 * part / whole : 0.0);
    return text;
}
} // namespace

void Profiler::sample(unsigned priority, const std::string& taskName,
                      const sim::CpuContext& context, uint64_t cycles) {
    if (cycles == 0)
        return;
    cycles_ += cycles;
    byTask_[priority] += cycles;
    taskNames_.emplace(priority, taskName);
    std::vector<uint32_t> key = unwinder_.addresses(context, false, kDepth);
    key.insert(key.begin(), priority);
    stacks_[key] += cycles;
}

const std::string& Profiler::nameOf(uint32_t pc) const {
    auto found = names_.find(pc);
    if (found != names_.end())
        return found->second;
    const Frame frame = unwinder_.symbolise(pc & ~1u, (pc & 1u) != 0);
    std::string name = frame.functionName();
    if (!frame.function) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08x", pc & ~1u);
        name = text;
    }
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
            if (i == 1)
                e.self += count;
            if (seen.insert(name).second)
                e.total += count; // recursion counts once
        }
    }
    std::vector<Entry> out;
    for (auto& entry : all)
        out.push_back(entry.second);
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
    out += "\nby function:    self     total  function\n";
    const std::vector<Entry> all = functions();
    for (size_t i = 0; i < all.size() && i < top; ++i)
        out += "  " + percent(all[i].self, cycles_) + " " + percent(all[i].total, cycles_) + "  " +
               all[i].function + "\n";
    return out;
}

std::string Profiler::folded() const {
    std::map<std::string, uint64_t> lines;
    for (const auto& [key, count] : stacks_) {
        std::string line = "priority " + std::to_string(key[0]) + " " + taskNames_.at(key[0]);
        for (size_t i = key.size(); i-- > 1;)
            line += ";" + nameOf(key[i]);
        lines[line] += count;
    }
    std::string out;
    for (const auto& [line, count] : lines)
        out += line + " " + std::to_string(count) + "\n";
    return out;
}

void Profiler::write(const std::string& path) const {
    for (const auto& [file, content] : {std::pair{path, text()}, std::pair{path + ".folded", folded()}}) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << content;
        out.close();
        if (!out)
            throw std::runtime_error("cannot write the profile '" + file + "'");
    }
}

} // namespace vandro::debug
