// Modules whose heap errors and backtraces need the debug information read
// closely, one kind each, chosen by FAULT when compiled: heap misuse the
// simulator names with the blocks' allocation and free sites (a write past a
// block found at its free, at the end when the module never freed it, or as
// the firmware makes it; a double free by functions that leave by a tail
// call to free, as optimised code does), and crashes under inlined
// functions, a tail call and a prebuilt library's code. The lines the tests
// look for are marked "site:".
#include <runtime/firmware.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#define FAULT_DOUBLE_FREE 1
#define FAULT_OVERRUN_1 2
#define FAULT_OVERRUN_16 3
#define FAULT_INTERIOR_FREE 4
#define FAULT_INLINED 5
#define FAULT_TAIL_CALL 6
#define FAULT_FIRMWARE_OVERRUN 7
#define FAULT_LIBRARY 8
#define FAULT_TAIL_DOUBLE_FREE 9
#define FAULT_HELD_OVERRUN 10

#define NOINLINE __attribute__((noinline))
#define INLINE static inline __attribute__((always_inline))

int* volatile nowhere; // null, and the compiler cannot prove it
volatile int sum;
void* volatile keep;

extern "C" {

NOINLINE char* makeBlock() {
    char* block = static_cast<char*>(malloc(24)); // site: allocated
    sum = sum + 1;                                // not a tail call: makeBlock keeps its frame
    return block;
}

NOINLINE void dropBlock(void* block) {
    free(block); // site: first free
    sum = sum + 1;
}

NOINLINE void dropAgain(void* block) {
    free(block); // site: second free
    sum = sum + 1;
}

// Optimised, these end by jumping to free: their frames are gone when it runs.
NOINLINE void releaseFirst(void* block) {
    free(block); // site: first tail free
}

NOINLINE void releaseAgain(void* block) {
    free(block); // site: second tail free
}

NOINLINE void fill(char* block, size_t bytes) {
    memset(block, 'A', bytes); // site: overrun
    sum = sum + block[0];
}

INLINE void level3(int* target) {
    *target = 7; // site: inlined write
}

INLINE void level2(int* target) {
    level3(target); // site: level2 calls
    sum = sum + 2;
}

INLINE void level1(int* target) {
    level2(target); // site: level1 calls
    sum = sum + 1;
}

NOINLINE void crashInlined() {
    level1(nowhere); // site: crashInlined calls
    sum = sum + 3;
}

NOINLINE void storeLast(int* target) {
    *target = sum; // site: tail-called write
}

// Ends by jumping to storeLast: at -O2 its frame is gone when storeLast runs.
NOINLINE void passOn(int* target) {
    sum = sum + 5;
    storeLast(target);
}

NOINLINE void tailCall() {
    passOn(nowhere); // site: tailCall calls
    sum = sum + 1;
}

// The firmware writes past the block: it stops at the call.
NOINLINE void readTooMuch() {
    char* block = makeBlock();
    void* file = fsys_fopen("A:\\GAME\\debug_fault_firmware_overrun.app", "rb");
    keep = file;
    fsys_fread(block, 1, 40, file); // site: firmware write
    sum = sum + 1;
}

struct _TTF_Font;
int TTF_Init(void);
int TTF_SizeUTF8(_TTF_Font* font, const char* text, int* w, int* h);
struct SDL_Surface;
struct SDL_Color {
    uint8_t r, g, b, unused;
};
SDL_Surface* TTF_RenderUTF8_Solid(_TTF_Font* font, const char* text, SDL_Color fg);

// A font that is no font: SDL_ttf reads it and faults in its own code,
// which has no call-frame information.
NOINLINE void renderWithoutFont() {
    SDL_Color white = {255, 255, 255, 0};
    TTF_Init();
    keep = TTF_RenderUTF8_Solid(reinterpret_cast<_TTF_Font*>(16), "Hi", white); // site: render
    sum = sum + 1;
}

NOINLINE void faultHere() {
    switch (FAULT) {
    case FAULT_DOUBLE_FREE: {
        char* block = makeBlock();
        dropBlock(block);
        dropAgain(block);
        break;
    }
    case FAULT_OVERRUN_1: {
        char* block = makeBlock();
        fill(block, 25);
        dropBlock(block);
        break;
    }
    case FAULT_OVERRUN_16: {
        char* block = makeBlock();
        fill(block, 40);
        dropBlock(block);
        break;
    }
    case FAULT_INTERIOR_FREE: {
        char* block = makeBlock();
        dropAgain(block + 8);
        break;
    }
    case FAULT_INLINED:
        crashInlined();
        break;
    case FAULT_TAIL_CALL:
        tailCall();
        break;
    case FAULT_FIRMWARE_OVERRUN:
        readTooMuch();
        break;
    case FAULT_LIBRARY:
        renderWithoutFont();
        break;
    case FAULT_TAIL_DOUBLE_FREE: {
        char* block = makeBlock();
        releaseFirst(block);
        releaseAgain(block);
        sum = sum + 1; // faultHere itself keeps its frame
        break;
    }
    case FAULT_HELD_OVERRUN: {
        char* block = makeBlock(); // site: held allocation
        fill(block, 25);
        keep = block; // never freed: the runtime gives it back at the end
        break;
    }
    }
}

} // extern "C"

int main() {
    faultHere();
    return 0;
}
