// Runs fn(0) .. fn(count - 1) on `jobs` threads.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace conformance {

template <typename Fn> void parallelFor(int count, int jobs, Fn fn) {
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int j = 0; j < std::max(1, jobs); ++j)
        threads.emplace_back([&] {
            // Each thread takes indices from the shared counter until one reaches count, so each
            // index runs once; the joins keep `next` and fn alive until every thread ends.
            for (int i = next++; i < count; i = next++)
                fn(i);
        });
    for (std::thread& t : threads)
        t.join();
}

} // namespace conformance
