/*
 * Backs the runtime with an in-memory firmware that tests read and steer through one lazily
 * created fake::Firmware. Heap, critical sections, clock, files, tasks, serial line and caches all
 * record into it. The heap fills each block and tracks it in held, so leaks and bad frees show;
 * failures come from fields such as failMallocAt, createResult and nameResult. reset frees every
 * held block and file handle before starting over.
 */
#include "fake_firmware.h"

#include "runtime/firmware.h"
#include "runtime_api.h"

#include <cstdlib>
#include <cstring>

namespace fake {
namespace {

// Created on first use by firmware() and replaced by reset().
Firmware* current = nullptr;

OpenFile* fileOf(void* handle) {
    return static_cast<OpenFile*>(handle);
}

} // namespace

Firmware& firmware() {
    if (current == nullptr)
        current = new Firmware;
    return *current;
}

void reset() {
    if (current != nullptr) {
        // Freed here because the new Firmware forgets them.
        for (auto& [block, size] : current->held)
            std::free(block);
        for (OpenFile* f : current->handles)
            delete f;
    }
    delete current;
    current = new Firmware;
}

size_t Firmware::mallocsOf(size_t size) const {
    size_t count = 0;
    for (const HeapEvent& e : heap)
        count += e.kind == HeapEvent::Malloc && e.size == size;
    return count;
}

std::vector<void*> Firmware::freedBlocks() const {
    std::vector<void*> blocks;
    for (const HeapEvent& e : heap)
        if (e.kind == HeapEvent::Free)
            blocks.push_back(e.block);
    return blocks;
}

} // namespace fake

using fake::firmware;

extern "C" {

void* __real_malloc(size_t size) {
    auto& fw = firmware();
    ++fw.mallocCalls;
    // failMallocAt counts down: set to 3, two calls succeed, the third returns null, and it then
    // stays 0 so none fail.
    if (fw.failMallocAt > 0 && --fw.failMallocAt == 0)
        return nullptr;
    // Fresh blocks are never zero, so that clearing them is visible.
    void* block = std::malloc(size == 0 ? 1 : size);
    std::memset(block, 0xAA, size == 0 ? 1 : size);
    fw.held[block] = size;
    // The last field records whether the allocation came inside a critical section.
    fw.heap.push_back({fake::HeapEvent::Malloc, block, size, fw.criticalDepth > 0});
    return block;
}

void __real_free(void* block) {
    auto& fw = firmware();
    // Logged before the null check, so free(nullptr) still shows in heap.
    fw.heap.push_back({fake::HeapEvent::Free, block, 0, fw.criticalDepth > 0});
    if (block == nullptr)
        return;
    if (fw.held.erase(block) == 0)
        std::abort(); // a block the firmware never gave, or gave back twice
    std::free(block);
}

uint32_t OSCPUSaveSR(void) {
    ++firmware().criticalEntries;
    // Returns the depth before entry; OSCPURestoreSR must get back that value in nesting order or
    // the fake aborts.
    return static_cast<uint32_t>(firmware().criticalDepth++);
}

void OSCPURestoreSR(uint32_t sr) {
    --firmware().criticalDepth;
    if (static_cast<uint32_t>(firmware().criticalDepth) != sr)
        std::abort();
}

void FlushDCache(void) {
    firmware().calls.push_back("FlushDCache");
}
void InvalidICache(void) {
    firmware().calls.push_back("InvalidICache");
}

char* __to_locale_ansi(const uint16_t* text) {
    (void)text;
    firmware().calls.push_back("__to_locale_ansi");
    // Returns ansiPath's own buffer, which stays valid until that string changes.
    return firmware().ansiPath.data();
}

uint32_t OSTimeGet(void) {
    return firmware().ticks;
}

void* fsys_fopen(const char* path, const char* mode) {
    auto& fw = firmware();
    fw.opens.emplace_back(path != nullptr ? path : "(null)", mode);
    std::string m = mode;
    bool exists = path != nullptr && fw.files.count(path) != 0;
    // Only a read mode needs the file to exist; 'w' truncates and 'a' starts at the end.
    if (path == nullptr || (m[0] == 'r' && !exists))
        return nullptr;
    if (m[0] == 'w')
        fw.files[path].clear();
    auto* file = new fake::OpenFile{path, m, 0, false, false};
    if (m[0] == 'a')
        file->position = fw.files[path].size();
    fw.files[path];
    // Kept for reset to delete; fclose only marks the record closed.
    fw.handles.push_back(file);
    return file;
}

int32_t fsys_fread(void* buffer, uint32_t size, uint32_t count, void* handle) {
    auto* f = fake::fileOf(handle);
    if (buffer == nullptr) {
        ++firmware().nullBuffers;
        return 0;
    }
    const auto& bytes = firmware().files[f->path];
    if (f->error)
        return -1;
    if (size == 0)
        return 0;
    // Only whole items are read: with 10 bytes left, size 4 and count 5, two items and 8 bytes
    // move.
    size_t whole = (bytes.size() - std::min(f->position, bytes.size())) / size;
    size_t n = std::min<size_t>(whole, count);
    std::memcpy(buffer, bytes.data() + f->position, n * size);
    f->position += n * size;
    return static_cast<int32_t>(n);
}

int32_t fsys_fwrite(const void* buffer, uint32_t size, uint32_t count, void* handle) {
    auto* f = fake::fileOf(handle);
    if (buffer == nullptr) {
        ++firmware().nullBuffers;
        return 0;
    }
    if (f->error)
        return -1;
    if (firmware().failWrites || f->mode == "rb")
        return 0;
    auto& bytes = firmware().files[f->path];
    const auto* from = static_cast<const uint8_t*>(buffer);
    // Writing past the end grows the file, zero-filling any gap left by a seek.
    if (bytes.size() < f->position + size_t{size} * count)
        bytes.resize(f->position + size_t{size} * count);
    std::memcpy(bytes.data() + f->position, from, size_t{size} * count);
    f->position += size_t{size} * count;
    return static_cast<int32_t>(count);
}

int32_t fsys_fseek(void* handle, int32_t offset, int32_t origin) {
    auto* f = fake::fileOf(handle);
    // Origin 0 counts from the start, 1 from the position, any other from the end. A negative
    // result is refused; otherwise the new position is returned.
    int64_t base = origin == 0   ? 0
                   : origin == 1 ? static_cast<int64_t>(f->position)
                                 : static_cast<int64_t>(firmware().files[f->path].size());
    int64_t position = base + offset;
    if (position < 0)
        return -1;
    f->position = static_cast<size_t>(position);
    return static_cast<int32_t>(position);
}

int32_t fsys_ftell(void* handle) {
    return static_cast<int32_t>(fake::fileOf(handle)->position);
}

int fsys_feof(void* handle) {
    auto* f = fake::fileOf(handle);
    return f->position >= firmware().files[f->path].size();
}

int fsys_ferror(void* handle) {
    return fake::fileOf(handle)->error;
}

int fsys_fclose(void* handle) {
    auto* f = fake::fileOf(handle);
    if (f->closed)
        std::abort();
    f->closed = true;
    return firmware().closeResult;
}

int fsys_flush_cache(void* handle) {
    (void)handle;
    return firmware().flushResult;
}

int fsys_stat(const char* path, void* record) {
    auto& fw = firmware();
    fw.stats.emplace_back(path);
    auto it = fw.files.find(path);
    // A missing file returns statResult and leaves the record untouched.
    if (it == fw.files.end())
        return fw.statResult;
    auto* bytes = static_cast<uint8_t*>(record);
    // All 24 bytes get 0x55, then the size goes at byte 8 and a fixed time at byte 16.
    std::memset(bytes, 0x55, 24);
    int32_t size = static_cast<int32_t>(it->second.size());
    int32_t mtime = 0x12345678;
    std::memcpy(bytes + 8, &size, 4);
    std::memcpy(bytes + 16, &mtime, 4);
    return 0;
}

// No folder is listed here; the module tests list real ones.
void* fsys_findfirst(const char*, fsys_find_t*) {
    return nullptr;
}

int fsys_findnext(void*, fsys_find_t*) {
    return -1;
}

int fsys_findclose(void*) {
    return -1;
}

uint8_t __real_OSTaskCreate(void (*task)(void*), void* pdata, void* ptos, uint8_t prio) {
    (void)ptos;
    firmware().tasksCreated.push_back(prio);
    // A failing create returns before the task runs.
    if (firmware().createResult != 0)
        return firmware().createResult;
    // A task of a higher priority than its creator runs at once.
    if (task != nullptr)
        task(pdata);
    return 0;
}

// One task, the test's own, at the main task's usual priority: exit always
// runs on the main task here.
uint8_t OSTaskQuery(uint8_t prio, OS_TASK_INFO* info) {
    *info = OS_TASK_INFO{};
    // 0xFF and 10 are both answered as priority 10; any other priority gets a nonzero result.
    info->prio = prio == 0xFF ? 10 : prio;
    return prio == 0xFF || prio == 10 ? 0 : 41;
}

uint8_t OSSemPost(void*) {
    return 0;
}

void OSTimeDly(uint16_t) {}

uint8_t __real_OSTaskDel(uint8_t prio) {
    auto& fw = firmware();
    // Stores how many blocks the heap still holds, showing whether a task went before release.
    fw.tasksDeleted.emplace_back(prio, fw.held.size());
    return 0;
}

int serial_putc(int c) {
    firmware().serial.push_back(static_cast<char>(c));
    return c & 0xFF;
}

int fsys_mkdir(const char* path) {
    firmware().mkdirs.emplace_back(path);
    return firmware().nameResult;
}

int fsys_remove(const char* path) {
    firmware().removes.emplace_back(path);
    // The file is erased only when nameResult reports success.
    if (firmware().nameResult == 0)
        firmware().files.erase(path);
    return firmware().nameResult;
}

int fsys_rename(const char* oldpath, const char* newpath) {
    firmware().renames.emplace_back(oldpath, newpath);
    return firmware().nameResult;
}

} // extern "C"
