// Fakes of the firmware services the runtime calls: a heap that records every
// block and can fail on demand, a file system in memory, the kernel's tick and
// critical sections, and the path conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fake {

struct HeapEvent {
    enum Kind { Malloc, Free } kind;
    void* block;
    size_t size;     // for Malloc
    bool inCritical; // whether a critical section was open at the call
};

struct OpenFile {
    std::string path;
    std::string mode;
    size_t position = 0;
    bool error = false; // every transfer fails, as after a firmware error
    bool closed = false;
};

struct Firmware {
    // heap
    std::vector<HeapEvent> heap;  // every firmware malloc and free, in order
    std::map<void*, size_t> held; // blocks not yet given back
    int failMallocAt = 0;         // fail the N-th malloc from now (1 = next); 0 never
    int mallocCalls = 0;
    // kernel
    int criticalDepth = 0;
    int criticalEntries = 0;
    uint32_t ticks = 0;
    std::vector<std::string> calls; // cache and conversion calls, in order
    // path conversion
    std::string ansiPath; // what __to_locale_ansi answers
    // file system
    std::map<std::string, std::vector<uint8_t>> files;
    std::vector<OpenFile*> handles;                         // every handle handed out, never reused
    std::vector<std::pair<std::string, std::string>> opens; // (path, mode) asked for
    bool failWrites = false;
    int statResult = 0; // the status fsys_stat gives for a missing file
    std::vector<std::string> stats, mkdirs, removes;
    std::vector<std::pair<std::string, std::string>> renames;
    int nameResult = 0; // fsys_mkdir, fsys_remove, fsys_rename
    int closeResult = 0;
    int flushResult = 0;
    // tasks
    std::vector<int> tasksCreated; // priorities asked for, in order; a task given runs at once
    std::vector<std::pair<int, size_t>> tasksDeleted; // priority, blocks the heap held then
    uint8_t createResult = 0;
    // debug console
    std::string serial; // every byte given to serial_putc

    size_t mallocsOf(size_t size) const;
    std::vector<void*> freedBlocks() const;
};

// The fake firmware of the running test; reset by every fixture.
Firmware& firmware();
void reset();

} // namespace fake
