/*
 * The firmware services the module calls. Each is an import slot of the
 * module (runtime/services.list); a call lands on the slot, which the
 * firmware's loader has patched to continue in the service. malloc and free
 * are not declared here: only the tracked heap reaches them, as __real_malloc
 * and __real_free (the module is linked with --wrap for them).
 */
#ifndef RUNTIME_FIRMWARE_H
#define RUNTIME_FIRMWARE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Kernel */
uint8_t OSTaskCreate(void (*task)(void* pdata), void* pdata, void* ptos, uint8_t prio);
uint8_t OSTaskDel(uint8_t prio);
/* What OSTaskQuery writes of a task (0xFF: the caller); it returns 0, or 41
   when no task has that priority. */
typedef struct {
    uint8_t prio;
    uint8_t waits; /* 0 nothing, 1 a semaphore, 2 a delay, 3 a device */
    uint8_t reserved[2];
    uint32_t ticksLeft; /* of its delay or time-out */
    void* semaphore;    /* the one it waits on, or null */
    void* entry;        /* its body */
} OS_TASK_INFO;
uint8_t OSTaskQuery(uint8_t prio, OS_TASK_INFO* info);
void OSTimeDly(uint16_t ticks);
uint32_t OSTimeGet(void);
void* OSSemCreate(uint16_t count);
void OSSemPend(void* sem, uint16_t timeout, uint8_t* err);
uint8_t OSSemPost(void* sem);
void* OSSemDel(void* sem, uint8_t opt, uint8_t* err);
/* A critical section: no other task runs between the two calls. */
uint32_t OSCPUSaveSR(void);
void OSCPURestoreSR(uint32_t sr);

/* Caches */
void FlushDCache(void);
void InvalidICache(void);

/* Text: the result belongs to the firmware and lives until the next conversion. */
char* __to_locale_ansi(const uint16_t* text);

/* LCD, keys, system events, volume */
void* LCDGetFB(void);
void LCDFlushFB(void);
void kbd_get_status(void* status);
int sys_judge_event(void* unused);
void SYSSetVolume(int volume);

/* Touch panel: where the finger is, in panel pixels (0..319, 0..239). The
   result is `pressed`: 1 while the panel is touched, 0 not; untouched, x and
   y are where it was last touched. A tap between two reads is still reported
   once as a touch. */
typedef struct {
    uint16_t x;
    uint16_t y;
    uint8_t pressed;
    uint8_t reserved[3];
} TP_POS;
int Tp_Get_Pos(TP_POS* position);

/* Wave-out audio */
void* waveout_open(void* args);
int waveout_write(void* handle, const void* buffer, uint32_t bytes);
int waveout_close(void* handle);

/* File system: origin 0 start, 1 current, 2 end. */
void* fsys_fopen(const char* path, const char* mode);
int32_t fsys_fread(void* buffer, uint32_t size, uint32_t count, void* handle);
int32_t fsys_fwrite(const void* buffer, uint32_t size, uint32_t count, void* handle);
int32_t fsys_fseek(void* handle, int32_t offset, int32_t origin);
int32_t fsys_ftell(void* handle);
int fsys_feof(void* handle);
int fsys_ferror(void* handle);
int fsys_fclose(void* handle);
int fsys_flush_cache(void* handle);
int fsys_stat(const char* path, void* record);
int fsys_mkdir(const char* path);
int fsys_remove(const char* path);
int fsys_rename(const char* oldpath, const char* newpath);

/* fsys_stat's 24-byte answer; the module reads the kind, size and time.
   (Not named st_*: <sys/stat.h> makes st_mtime a macro.) */
typedef struct fsys_stat_t {
    uint16_t unknown1;
    uint8_t attributes; /* FSYS_ATTRIBUTE_FOLDER or FSYS_ATTRIBUTE_FILE */
    uint8_t unknown3;
    uint16_t unknown4;
    uint16_t unknown5;
    int32_t size;
    uint32_t unknown6;
    int32_t mtime; /* seconds since 1970 */
    int32_t ctime;
} fsys_stat_t;

#define FSYS_ATTRIBUTE_FOLDER 0x10
#define FSYS_ATTRIBUTE_FILE 0x20

/* A folder search: fsys_findfirst takes a pattern (a folder's path, a
   separator, then a name in which '*' and '?' stand for any run of characters
   and any one character) and gives a search handle with the first entry
   found, or null when the folder cannot be listed or nothing fits;
   fsys_findnext gives 0 with the next entry, or -1 at the end; fsys_findclose
   ends the search. Every folder but the drive's root lists "." and ".." first. */
typedef struct fsys_find_t {
    uint8_t attributes; /* as fsys_stat_t's */
    uint8_t reserved[3];
    int32_t size;
    int32_t mtime;
    char name[256];
} fsys_find_t;

void* fsys_findfirst(const char* pattern, fsys_find_t* record);
int fsys_findnext(void* search, fsys_find_t* record);
int fsys_findclose(void* search);

/* Fault entries (a format of ours, simulator/README.md): with the key
   FIRMWARE_FAULT_KEY, free_irq names the function the firmware runs on a
   task whose code faults (FIRMWARE_FAULT_SET_ENTRY, 0 for none), or resumes
   the registers of a fault's record (FIRMWARE_FAULT_RESUME; it does not
   return). No interrupt has that number. */
#define FIRMWARE_FAULT_KEY 0x544C4146u
#define FIRMWARE_FAULT_SET_ENTRY 1u
#define FIRMWARE_FAULT_RESUME 2u
enum {
    FIRMWARE_FAULT_DATA_ACCESS = 1,
    FIRMWARE_FAULT_INSTRUCTION_FETCH,
    FIRMWARE_FAULT_UNDEFINED,
    FIRMWARE_FAULT_UNPREDICTABLE,
    FIRMWARE_FAULT_BREAKPOINT
};
/* The record the firmware pushes on the faulting task's stack. */
typedef struct {
    uint32_t kind;    /* FIRMWARE_FAULT_... */
    uint32_t address; /* accessed, for a data access; else the instruction's */
    uint32_t write;   /* 1: the access was a write */
    uint32_t reserved;
    uint32_t regs[16]; /* r0..r15 at the fault; r15 is the faulting instruction */
    uint32_t cpsr;
    uint32_t reserved2;
} firmware_fault_t;
int free_irq(uint32_t key, uint32_t operation, uint32_t argument);
/* Devices of ours, by name: the simulator's "clock" and "random"
   (simulator/README.md, Devices). DVCOpenDevice gives a handle, or null for
   a name the firmware does not know; DVCReadDevice the bytes it wrote to the
   buffer, or -1; DVCCloseDevice 0, or -1 for a handle that is not open. */
void* DVCOpenDevice(const char* name);
int32_t DVCReadDevice(void* device, void* buffer, uint32_t size);
int DVCCloseDevice(void* device);

#ifdef __cplusplus
}
#endif

#endif
