// The firmware services the test programs call, and a few helpers they share.
// The programs are bare modules: no runtime, no C library, their own AppMain.
#pragma once

typedef unsigned char u8;
typedef unsigned short u16;
typedef unsigned int u32;
typedef int s32;

extern "C" {
u8 OSTaskCreate(void (*task)(void*), void* arg, u32* stackTop, u8 priority);
u8 OSTaskDel(u8 priority);
void OSTimeDly(u16 ticks);
u32 OSTimeGet(void);
void* OSSemCreate(u16 count);
void OSSemPend(void* sem, u16 timeout, u8* err);
u8 OSSemPost(void* sem);
void* OSSemDel(void* sem, u8 option, u8* err);
u32 OSCPUSaveSR(void);
void OSCPURestoreSR(u32 sr);

void* malloc(u32 size);
void free(void* block);
void FlushDCache(void);
void InvalidICache(void);
const char* __to_locale_ansi(const u16* text);

u32* LCDGetFB(void);
void LCDFlushFB(void);
struct KEY_STATUS {
    u32 pressed;
    u32 released;
    u32 status;
};
int kbd_get_status(KEY_STATUS* keys);
int sys_judge_event(void* unused);
struct TP_POS {
    u16 x;
    u16 y;
    u8 pressed;
    u8 reserved[3];
};
int Tp_Get_Pos(TP_POS* position);

struct waveout_args {
    u32 sample_rate;
    u16 format;
    u8 channel;
    u8 volume;
};
void* waveout_open(waveout_args* args);
int waveout_write(void* handle, const void* buffer, u32 bytes);
int waveout_close(void* handle);
int SYSSetVolume(int volume);

void* fsys_fopen(const char* path, const char* mode);
s32 fsys_fread(void* buffer, u32 size, u32 count, void* file);
s32 fsys_fwrite(const void* buffer, u32 size, u32 count, void* file);
s32 fsys_fseek(void* file, s32 offset, u32 origin);
s32 fsys_ftell(void* file);
int fsys_feof(void* file);
int fsys_ferror(void* file);
int fsys_fclose(void* file);
int fsys_flush_cache(void* file);
int fsys_stat(const char* path, void* record);
int fsys_mkdir(const char* path);
int fsys_remove(const char* path);
int fsys_rename(const char* from, const char* to);
// A folder search's record: attributes (0x10 folder, 0x20 file), size, time, name.
struct FindRecord {
    u8 attributes;
    u8 reserved[3];
    s32 size;
    s32 mtime;
    char name[256];
};
void* fsys_findfirst(const char* pattern, FindRecord* record);
int fsys_findnext(void* search, FindRecord* record);
int fsys_findclose(void* search);

int printf(const char* format, ...);
int serial_putc(int c);
void abort(void);
// What OSTaskQuery writes: priority, what the task waits for, ticks left,
// the semaphore it waits on, its body.
struct TaskRecord {
    u8 priority;
    u8 waits;
    u8 reserved[2];
    u32 ticksLeft;
    u32 semaphore;
    u32 entry;
};
int OSTaskQuery(u8 priority, TaskRecord* record);
int OSTaskChangePrio(u8 from, u8 to); // not provided by the simulator

int AppMain(const u16* path, void* unused);
int DLLMain(void);

// The compiler may call these for copies and clears.
void* memcpy(void* to, const void* from, u32 n);
void* memset(void* to, int value, u32 n);
}

// Test bookkeeping: each check prints "ok NAME" or "FAIL NAME: ...", and
// AppMain returns the number of failures.
extern int failures;
void check(bool passed, const char* name);
void checkEqual(u32 got, u32 want, const char* name);
bool sameText(const char* a, const char* b);
u32 textLength(const char* text);
// The module's file name without folder and extension, e.g. "null" for
// A:\GAME\null.app: a program with several scenarios picks one by it.
const char* scenarioName(const u16* path);
