#pragma once

#include "vandro/debug/backtrace.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vandro::debug {

// Where --profile PATH writes: the list PATH, the folded stacks PATH.folded
// and the flame graph PATH.svg; a PATH ending in .svg is the flame graph's,
// with NAME.txt and NAME.folded beside it.
struct ProfileFiles {
    std::string text;
    std::string folded;
    std::string svg;
    static ProfileFiles at(const std::string& path);
};

// Where the guest's instructions go. The run is cut into slices of `period`
// instructions; at the end of each, the running task's stack is taken and
// charged with the instructions since the previous one. Exact per task,
// sampled per function (deterministic: virtual time decides the samples).
class Profiler {
  public:
    Profiler(const Unwinder& unwinder, uint64_t period) : unwinder_(unwinder), period_(period) {}

    uint64_t budget(uint64_t budget) const { return budget < period_ ? budget : period_; }
    void sample(unsigned priority, const std::string& taskName, const sim::CpuContext& context,
                uint64_t cycles);

    // The instructions per task, then the top functions by self and by
    // total instructions; the folded stacks (one "task;outer;...;inner count"
    // line per stack); the flame graph of those stacks.
    std::string text(size_t top = 40) const;
    std::string folded() const;
    std::string svg(const std::string& title) const;
    void write(const std::string& path, const std::string& title) const; // see ProfileFiles; throws

    struct Entry {
        std::string function;
        uint64_t self = 0;
        uint64_t total = 0;
    };
    std::vector<Entry> functions() const; // most self instructions first

  private:
    const Unwinder& unwinder_;
    uint64_t period_;
    uint64_t cycles_ = 0;
    std::map<std::vector<uint32_t>, uint64_t> stacks_; // task priority first, then pcs outermost last
    std::map<unsigned, std::string> taskNames_;
    std::map<unsigned, uint64_t> byTask_;
    mutable std::map<uint32_t, std::string> names_;

    const std::string& nameOf(uint32_t pc) const;
    // The stacks by name, the task first and the innermost function last.
    std::map<std::vector<std::string>, uint64_t> namedStacks() const;
};

} // namespace vandro::debug
