#pragma once

#include <string>

namespace vandro::cli {

// --shard I/N: one of N runs that share a batch between them, each taking
// every N-th scenario (the I-th, the I+N-th, ...), so that N machines run
// a large batch together and every scenario runs exactly once.
struct Shard {
    unsigned index = 1; // from 1
    unsigned count = 1;

    // Whether this shard runs the scenario numbered `scenario` (from 0, in
    // the order of the batch file).
    bool takes(unsigned scenario) const { return scenario % count == index - 1; }
};

// "I/N" with 1 <= I <= N. Throws UsageError.
Shard parseShard(const std::string& text);

} // namespace vandro::cli
