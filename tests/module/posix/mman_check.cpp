// Memory mappings and aligned blocks, checked from inside a module on the
// console's CPU. Built as several modules from this one file: mman_check
// runs every table of cases and reports "mman: GROUP CASE ok" (or FAIL);
// mman_balance maps, opens and closes and unmaps, and mman_opens only opens
// and closes, so that their leak reports can be compared.
#define _DEFAULT_SOURCE 1
#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <initializer_list>
#include <new>

#include "runtime/debug.h"

namespace {

// One table row: name is the CASE word printed in the report, and run says whether the case
// passed.
struct Case {
    const char* name;
    bool (*run)();
};

// Failed cases over all groups; main returns it as the module's status.
int failures;

void runGroup(const char* group, const Case* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Cleared first so the errno printed on failure comes from this case.
        errno = 0;
        bool ok = cases[i].run();
        debug_printf("mman: %s %s %s\n", group, cases[i].name, ok ? "ok" : "FAIL");
        if (!ok) {
            ++failures;
            debug_printf("mman:   errno %d\n", errno);
        }
    }
}

// Dividing the array's size by its element's size works only on a real array, not on a pointer.
#define RUN_GROUP(group, cases) runGroup(group, cases, sizeof cases / sizeof cases[0])

constexpr size_t kPage = 4096;
// A whole-file mapping spans three pages, 12288 bytes, so bytes 10000 to 12287 lie past the file's
// end.
constexpr size_t kFileSize = 10000; // two pages and a part of a third
const char* const kFile = "mman_data.bin";

// The i / 251 term stops the bytes repeating every 256: i = 0 gives 0, but i = 256 gives 1792 + 1
// = 1793, which is 1 in eight bits.
uint8_t patternAt(size_t i) {
    return static_cast<uint8_t>(i * 7 + i / 251);
}

// Stops at the first failed fputc but still closes; the file counts as made only if writing and
// closing both succeeded.
bool makeDataFile() {
    FILE* f = fopen(kFile, "wb");
    if (f == nullptr)
        return false;
    bool ok = true;
    for (size_t i = 0; i < kFileSize && ok; ++i)
        ok = fputc(patternAt(i), f) != EOF;
    return fclose(f) == 0 && ok;
}

bool aligned(const void* p, size_t alignment) {
    return reinterpret_cast<uintptr_t>(p) % alignment == 0;
}

bool allZero(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

// A call counts as refused only with the expected errno, so a failure for another reason fails the
// case; mapFails does the same for MAP_FAILED.
bool fails(int result, int error) {
    return result == -1 && errno == error;
}

bool mapFails(void* result, int error) {
    return result == MAP_FAILED && errno == error;
}

void* anonymous(size_t length, int sharing = MAP_PRIVATE) {
    return mmap(nullptr, length, PROT_READ | PROT_WRITE, sharing | MAP_ANONYMOUS, -1, 0);
}

// ---- anonymous mappings ----

bool anonymousIsPageAlignedZeroedAndWritable() {
    // 5000 is not a page multiple, so the mapping covers two whole pages, 8192 bytes, all checked
    // for zero and then written.
    auto* p = static_cast<uint8_t*>(anonymous(5000));
    if (p == MAP_FAILED)
        return false;
    bool ok = aligned(p, kPage) && allZero(p, 2 * kPage);
    memset(p, 0xA5, 2 * kPage); // the whole last page is the mapping's
    return munmap(p, 5000) == 0 && ok;
}

bool sharedAnonymousIsAMappingToo() {
    auto* p = static_cast<uint8_t*>(anonymous(kPage, MAP_SHARED));
    if (p == MAP_FAILED)
        return false;
    p[kPage - 1] = 1;
    return munmap(p, kPage) == 0;
}

bool aFreshMappingIsZeroAfterAnotherWasWritten() {
    auto* first = static_cast<uint8_t*>(anonymous(3 * kPage));
    if (first == MAP_FAILED)
        return false;
    memset(first, 0xFF, 3 * kPage);
    // The next mapping of the same size may get these pages back; allZero then shows the 0xFF
    // written here was cleared.
    munmap(first, 3 * kPage);
    auto* second = static_cast<uint8_t*>(anonymous(3 * kPage));
    if (second == MAP_FAILED)
        return false;
    bool ok = allZero(second, 3 * kPage);
    return munmap(second, 3 * kPage) == 0 && ok;
}

bool aMegabyteMaps() {
    // 1048576 bytes, 256 pages; the first and last bytes are read and the last is written.
    const size_t size = 1u << 20;
    auto* p = static_cast<uint8_t*>(anonymous(size));
    if (p == MAP_FAILED)
        return false;
    bool ok = p[0] == 0 && p[size - 1] == 0;
    p[size - 1] = 3;
    return munmap(p, size) == 0 && ok;
}

bool moreThanTheHeapIsEnomem() {
    return mapFails(anonymous(0x40000000), ENOMEM);
}

bool badRequestsAreRefused() {
    // Zero length, neither MAP_PRIVATE nor MAP_SHARED, and both at once are EINVAL; MAP_FIXED at a
    // chosen address is ENOTSUP.
    return mapFails(mmap(nullptr, 0, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0), EINVAL) &&
           mapFails(mmap(nullptr, kPage, PROT_READ, MAP_ANONYMOUS, -1, 0), EINVAL) &&
           mapFails(mmap(nullptr, kPage, PROT_READ, MAP_PRIVATE | MAP_SHARED | MAP_ANONYMOUS,
                         -1, 0), EINVAL) &&
           mapFails(mmap(reinterpret_cast<void*>(0x10000000), kPage, PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0), ENOTSUP);
}

// munmap takes any run of whole pages; the pages around stay mapped.
bool partOfAMappingUnmaps() {
    auto* p = static_cast<uint8_t*>(anonymous(3 * kPage));
    if (p == MAP_FAILED)
        return false;
    // msync on the unmapped middle page gives ENOMEM while both neighbours still answer, so the
    // mapping was split rather than dropped.
    bool ok = munmap(p + kPage, kPage) == 0 && fails(msync(p + kPage, kPage, MS_SYNC), ENOMEM) &&
              msync(p, kPage, MS_SYNC) == 0 && msync(p + 2 * kPage, kPage, MS_SYNC) == 0;
    p[0] = 1;
    p[3 * kPage - 1] = 1;
    // Unmapping a page twice is no error; the last page frees the mapping.
    ok = ok && munmap(p + kPage, kPage) == 0 && munmap(p, 3 * kPage) == 0;
    // After the whole range is unmapped, msync finds its first page gone too.
    return ok && fails(msync(p, kPage, MS_SYNC), ENOMEM);
}

bool munmapWantsAPageStart() {
    auto* p = static_cast<uint8_t*>(anonymous(kPage));
    // An address inside a page and a zero length are both EINVAL.
    bool ok = fails(munmap(p + 1, 10), EINVAL) && fails(munmap(p, 0), EINVAL);
    // Nothing mapped there: no error, as anywhere.
    ok = ok && munmap(reinterpret_cast<void*>(0x10000000), kPage) == 0;
    return munmap(p, kPage) == 0 && ok;
}

const Case anonymousCases[] = {
    {"aligned_zeroed_writable", anonymousIsPageAlignedZeroedAndWritable},
    {"shared", sharedAnonymousIsAMappingToo},
    {"fresh_is_zero", aFreshMappingIsZeroAfterAnotherWasWritten},
    {"megabyte", aMegabyteMaps},
    {"too_large", moreThanTheHeapIsEnomem},
    {"bad_requests", badRequestsAreRefused},
    {"partial_munmap", partOfAMappingUnmaps},
    {"munmap_page_start", munmapWantsAPageStart},
};

// ---- mappings of files ----

bool sameAsFile(const uint8_t* p, size_t from, size_t length) {
    // Bytes at or past kFileSize must read zero: from = 0 with length = 12288 checks the 2288 zero
    // bytes after the file's pattern.
    for (size_t i = 0; i < length; ++i)
        if (p[i] != (from + i < kFileSize ? patternAt(from + i) : 0))
            return false;
    return true;
}

bool aPrivateMappingHoldsTheFile() {
    int fd = open(kFile, O_RDONLY);
    auto* p = static_cast<uint8_t*>(mmap(nullptr, kFileSize, PROT_READ, MAP_PRIVATE, fd, 0));
    // Closed before reading: the mapping must keep the file's data without the descriptor.
    close(fd);
    if (p == MAP_FAILED)
        return false;
    // Past the end of the file, the last page holds zeroes.
    bool ok = aligned(p, kPage) && sameAsFile(p, 0, 3 * kPage);
    return munmap(p, kFileSize) == 0 && ok;
}

bool anOffsetStartsThere() {
    int fd = open(kFile, O_RDONLY);
    // Offset kPage maps file bytes 4096 to 8191.
    auto* p = static_cast<uint8_t*>(mmap(nullptr, kPage, PROT_READ, MAP_PRIVATE, fd, kPage));
    bool ok = p != MAP_FAILED && sameAsFile(p, kPage, kPage);
    // 100 is not a page multiple, so EINVAL.
    ok = ok && mapFails(mmap(nullptr, kPage, PROT_READ, MAP_PRIVATE, fd, 100), EINVAL);
    close(fd);
    return (p == MAP_FAILED || munmap(p, kPage) == 0) && ok;
}

bool writesStayInAPrivateMapping() {
    int fd = open(kFile, O_RDWR);
    auto* p = static_cast<uint8_t*>(
        mmap(nullptr, kFileSize, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0));
    if (p == MAP_FAILED) {
        close(fd);
        return false;
    }
    // Only the private copy changes: read back through the same descriptor, the file's first 100
    // bytes still hold the pattern.
    memset(p, 0, 100);
    munmap(p, kFileSize);
    uint8_t first[100];
    bool ok = lseek(fd, 0, SEEK_SET) == 0 && read(fd, first, sizeof first) == 100;
    close(fd);
    for (size_t i = 0; i < sizeof first; ++i)
        ok = ok && first[i] == patternAt(i);
    return ok;
}

bool theDescriptorsPositionStays() {
    int fd = open(kFile, O_RDONLY);
    char c;
    bool ok = read(fd, &c, 1) == 1 && lseek(fd, 0, SEEK_CUR) == 1;
    // Mapping from offset kPage must leave the position at 1, where the one-byte read put it.
    void* p = mmap(nullptr, kPage, PROT_READ, MAP_PRIVATE, fd, kPage);
    ok = ok && p != MAP_FAILED && lseek(fd, 0, SEEK_CUR) == 1;
    close(fd);
    return (p == MAP_FAILED || munmap(p, kPage) == 0) && ok;
}

bool aReadOnlySharedMappingIsTheFile() {
    int fd = open(kFile, O_RDONLY);
    auto* p = static_cast<uint8_t*>(mmap(nullptr, kFileSize, PROT_READ, MAP_SHARED, fd, 0));
    close(fd);
    bool ok = p != MAP_FAILED && sameAsFile(p, 0, kFileSize);
    return (p == MAP_FAILED || munmap(p, kFileSize) == 0) && ok;
}

// Stores to a shared mapping would have to reach the file: refused.
bool aWritableSharedMappingIsRefused() {
    int rw = open(kFile, O_RDWR);
    int ro = open(kFile, O_RDONLY);
    // The descriptors separate the reasons: opened for writing the request is unsupported
    // (ENOTSUP), read-only it lacks permission (EACCES).
    bool ok = mapFails(mmap(nullptr, kPage, PROT_READ | PROT_WRITE, MAP_SHARED, rw, 0), ENOTSUP) &&
              mapFails(mmap(nullptr, kPage, PROT_READ | PROT_WRITE, MAP_SHARED, ro, 0), EACCES);
    close(rw);
    close(ro);
    return ok;
}

// A file of its own: the data file stays as it is.
bool descriptorsThatCannotReadAreRefused() {
    int wo = open("mman_out.bin", O_WRONLY | O_CREAT, 0644);
    // A write-only descriptor cannot supply the data (EACCES); descriptor 57 is expected to be
    // closed (EBADF).
    bool ok = wo >= 0 && mapFails(mmap(nullptr, kPage, PROT_READ, MAP_PRIVATE, wo, 0), EACCES) &&
              mapFails(mmap(nullptr, kPage, PROT_READ, MAP_PRIVATE, 57, 0), EBADF);
    close(wo);
    remove("mman_out.bin");
    return ok;
}

const Case fileCases[] = {
    {"private_holds_file", aPrivateMappingHoldsTheFile},
    {"offset", anOffsetStartsThere},
    {"private_writes_stay", writesStayInAPrivateMapping},
    {"position_stays", theDescriptorsPositionStays},
    {"shared_read_only", aReadOnlySharedMappingIsTheFile},
    {"shared_writable_refused", aWritableSharedMappingIsRefused},
    {"descriptor_refused", descriptorsThatCannotReadAreRefused},
};

// ---- protections, synchronisation, advice, locks ----

bool mprotectKeepsWriteAccessOnly() {
    void* p = anonymous(2 * kPage);
    // Read-write, with or without PROT_EXEC, passes; dropping write access is ENOTSUP; flag 0x100
    // and a start off a page are EINVAL; three pages over a two-page mapping are ENOMEM.
    bool ok = mprotect(p, 2 * kPage, PROT_READ | PROT_WRITE) == 0 &&
              mprotect(p, kPage, PROT_READ | PROT_WRITE | PROT_EXEC) == 0 &&
              fails(mprotect(p, kPage, PROT_READ), ENOTSUP) &&
              fails(mprotect(p, kPage, PROT_NONE), ENOTSUP) &&
              fails(mprotect(p, kPage, 0x100), EINVAL) &&
              fails(mprotect(static_cast<char*>(p) + 1, kPage, PROT_READ | PROT_WRITE), EINVAL) &&
              fails(mprotect(p, 3 * kPage, PROT_READ | PROT_WRITE), ENOMEM);
    return munmap(p, 2 * kPage) == 0 && ok;
}

bool msyncChecksItsRequest() {
    void* p = anonymous(kPage);
    // MS_SYNC alone and MS_ASYNC | MS_INVALIDATE pass; MS_SYNC with MS_ASYNC, flag 0x40 and an
    // address 8 bytes into the page are EINVAL.
    bool ok = msync(p, kPage, MS_SYNC) == 0 && msync(p, kPage, MS_ASYNC | MS_INVALIDATE) == 0 &&
              fails(msync(p, kPage, MS_SYNC | MS_ASYNC), EINVAL) &&
              fails(msync(p, kPage, 0x40), EINVAL) &&
              fails(msync(static_cast<char*>(p) + 8, 8, MS_SYNC), EINVAL);
    munmap(p, kPage);
    return ok && fails(msync(p, kPage, MS_SYNC), ENOMEM);
}

bool dontneedGivesZeroedPagesBack() {
    auto* p = static_cast<uint8_t*>(anonymous(2 * kPage));
    memset(p, 9, 2 * kPage);
    // Only the advised second page reads zero; byte kPage - 1, the first page's last, keeps its 9.
    bool ok = madvise(p + kPage, kPage, MADV_DONTNEED) == 0 && allZero(p + kPage, kPage) &&
              p[kPage - 1] == 9;
    return munmap(p, 2 * kPage) == 0 && ok;
}

bool adviceIsCheckedAndKept() {
    auto* p = static_cast<uint8_t*>(anonymous(kPage));
    p[0] = 5;
    // madvise fails with -1 and errno, while posix_madvise returns the error number itself; its
    // DONTNEED is only advice, so p[0] keeps its 5.
    bool ok = madvise(p, kPage, MADV_WILLNEED) == 0 && madvise(p, kPage, MADV_SEQUENTIAL) == 0 &&
              fails(madvise(p, kPage, 99), EINVAL) &&
              posix_madvise(p, kPage, POSIX_MADV_DONTNEED) == 0 && p[0] == 5 &&
              posix_madvise(p, kPage, 99) == EINVAL &&
              posix_madvise(p, 2 * kPage, POSIX_MADV_NORMAL) == ENOMEM;
    return munmap(p, kPage) == 0 && ok;
}

bool aFileCopyCannotBeDiscarded() {
    int fd = open(kFile, O_RDONLY);
    auto* p = static_cast<uint8_t*>(mmap(nullptr, kPage, PROT_READ, MAP_PRIVATE, fd, 0));
    close(fd);
    if (p == MAP_FAILED)
        return false;
    // Discarding a file copy is EINVAL, and the page still holds the file's first 4096 bytes.
    bool ok = fails(madvise(p, kPage, MADV_DONTNEED), EINVAL) && sameAsFile(p, 0, kPage);
    return munmap(p, kPage) == 0 && ok;
}

bool memoryIsAlwaysLocked() {
    char buffer[16];
    // mlockall needs at least one flag: 0 is EINVAL.
    return mlock(buffer, sizeof buffer) == 0 && munlock(buffer, sizeof buffer) == 0 &&
           mlockall(MCL_CURRENT | MCL_FUTURE) == 0 && munlockall() == 0 &&
           fails(mlockall(0), EINVAL);
}

const Case controlCases[] = {
    {"mprotect", mprotectKeepsWriteAccessOnly},
    {"msync", msyncChecksItsRequest},
    {"dontneed_zeroes", dontneedGivesZeroedPagesBack},
    {"advice", adviceIsCheckedAndKept},
    {"dontneed_file", aFileCopyCannotBeDiscarded},
    {"locks", memoryIsAlwaysLocked},
};

// ---- aligned blocks ----

bool memalignAligns() {
    bool ok = true;
    // Each 100-byte block is written in full; free takes null when memalign failed.
    for (size_t alignment : {4u, 8u, 16u, 64u, 256u, 4096u, 65536u}) {
        void* p = memalign(alignment, 100);
        ok = ok && p != nullptr && aligned(p, alignment);
        if (p != nullptr)
            memset(p, 1, 100);
        free(p);
    }
    return ok;
}

bool posixMemalignChecksItsAlignment() {
    void* p = nullptr;
    bool ok = posix_memalign(&p, 4096, 10) == 0 && aligned(p, 4096);
    free(p);
    // p points at a local so the failing calls below can be seen to leave it unchanged.
    void* untouched = &ok;
    p = untouched;
    // 24 is no power of two and 2 is refused as well, both EINVAL; the huge size is ENOMEM.
    ok = ok && posix_memalign(&p, 24, 10) == EINVAL && posix_memalign(&p, 2, 10) == EINVAL &&
         posix_memalign(&p, 64, 0x7FFFFFF0) == ENOMEM && p == untouched;
    return ok;
}

bool alignedAllocAndPageAllocators() {
    void* a = aligned_alloc(32, 64);
    void* v = valloc(10);
    // pvalloc rounds 4097 bytes up to two pages, 8192, so the memset below may write 2 * kPage.
    void* pv = pvalloc(kPage + 1);
    bool ok = aligned(a, 32) && aligned(v, kPage) && aligned(pv, kPage);
    if (pv != nullptr)
        memset(pv, 2, 2 * kPage); // rounded up to whole pages
    free(a);
    free(v);
    free(pv);
    // 3 is no power of two: null with EINVAL.
    return ok && memalign(3, 10) == nullptr && errno == EINVAL;
}

bool reallocKeepsAnAlignedBlock() {
    auto* p = static_cast<uint8_t*>(memalign(128, 64));
    for (int i = 0; i < 64; ++i)
        p[i] = static_cast<uint8_t>(i);
    // Growing to 4000 carries bytes 0..63 over; shrinking to 8 keeps the first eight, so r[7] is
    // 7.
    auto* q = static_cast<uint8_t*>(realloc(p, 4000));
    bool ok = q != nullptr;
    for (int i = 0; i < 64 && ok; ++i)
        ok = q[i] == i;
    auto* r = static_cast<uint8_t*>(realloc(q, 8));
    ok = ok && r != nullptr && r[7] == 7;
    free(r);
    auto* s = memalign(128, 64);
    // Expected to give null for size 0 with an aligned block.
    return ok && realloc(s, 0) == nullptr;
}

// Freed out of the order they were made, among ordinary blocks.
bool manyBlocksComeAndGo() {
    void* blocks[12];
    for (int i = 0; i < 12; ++i)
        blocks[i] = i % 3 == 0 ? malloc(24) : memalign(16u << (i % 4), 40);
    bool ok = true;
    for (int i = 0; i < 12; ++i)
        ok = ok && blocks[i] != nullptr;
    // Neither creation nor reverse order.
    for (int i : {5, 0, 11, 3, 7, 1, 9, 2, 10, 4, 8, 6})
        free(blocks[i]);
    return ok;
}

// What a block holds, for ordinary and aligned blocks alike.
bool usableSizeIsWhatWasAsked() {
    void* plain = malloc(10);
    void* wide = memalign(64, 100);
    void* grown = realloc(malloc(5), 300);
    // Each must report at least what was asked, and null gives 0.
    bool ok = malloc_usable_size(plain) >= 10 && malloc_usable_size(wide) >= 100 &&
              malloc_usable_size(grown) >= 300 && malloc_usable_size(nullptr) == 0;
    free(plain);
    free(wide);
    free(grown);
    return ok;
}

// The size is a multiple of the 64-byte alignment, so every array element is 64-aligned too.
struct alignas(64) Vector64 {
    float values[16];
};

bool alignedNewAligns() {
    // Plain, array and nothrow new must all honour the over-alignment.
    auto* one = new Vector64();
    auto* many = new Vector64[5];
    auto* quiet = new (std::nothrow) Vector64;
    bool ok = aligned(one, 64) && aligned(many, 64) && aligned(&many[4], 64) && aligned(quiet, 64);
    many[4].values[15] = 1;
    delete one;
    delete[] many;
    delete quiet;
    return ok;
}

const Case alignedCases[] = {
    {"memalign", memalignAligns},
    {"posix_memalign", posixMemalignChecksItsAlignment},
    {"aligned_alloc_valloc", alignedAllocAndPageAllocators},
    {"realloc", reallocKeepsAnAlignedBlock},
    {"many", manyBlocksComeAndGo},
    {"aligned_new", alignedNewAligns},
    {"usable_size", usableSizeIsWhatWasAsked},
};

// Maps memory and a file, closes and unmaps: whatever it holds at the end
// is what opening and closing alone holds (mman_opens).
int balance(bool map) {
    // With map false nothing is mapped and both pointers stay null, which is not MAP_FAILED, so
    // only open decides the status.
    void* anon = map ? anonymous(3 * kPage) : nullptr;
    int fd = open(kFile, O_RDONLY);
    void* file = map ? mmap(nullptr, kFileSize, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
    close(fd);
    if (map) {
        munmap(file, kFileSize);
        munmap(anon, 3 * kPage);
    }
    return fd >= 0 && anon != MAP_FAILED && file != MAP_FAILED ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (!makeDataFile())
        return 2;
    // The name is argv[0] after its last backslash; without one, or without argv[0], it is empty
    // and every group runs.
    const char* name = argc > 0 ? strrchr(argv[0], '\\') : nullptr;
    name = name != nullptr ? name + 1 : "";
    if (strncmp(name, "mman_balance", 12) == 0 || strncmp(name, "mman_opens", 10) == 0) {
        // Index 5 follows "mman_": 'b' in mman_balance maps, 'o' in mman_opens only opens.
        int status = balance(name[5] == 'b');
        remove(kFile);
        return status;
    }
    RUN_GROUP("anonymous", anonymousCases);
    RUN_GROUP("files", fileCases);
    RUN_GROUP("control", controlCases);
    RUN_GROUP("aligned", alignedCases);
    remove(kFile);
    return failures;
}
