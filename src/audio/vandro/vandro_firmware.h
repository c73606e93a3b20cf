// The firmware services the audio port calls: kernel tasks, semaphores,
// critical sections, the wave-out device and the system volume. Each is an
// import slot of the module, so the names and C linkage must match the
// firmware's exports exactly.
#ifndef VANDRO_FIRMWARE_H
#define VANDRO_FIRMWARE_H

#include <stddef.h>
#include <stdint.h>

#include "vandro_sound.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t INT8U;
typedef uint16_t INT16U;
typedef uint32_t OS_STK;
typedef uint32_t OS_CPU_SR;
typedef struct os_event OS_EVENT;

// The kernel's "no error" code, as its services report it.
#define OS_ERR_NONE 0u
// Option of OSSemDel: delete even while tasks are waiting.
#define OS_DEL_ALWAYS 1u

INT8U OSTaskCreate(void (*task)(void* pdata), void* pdata, OS_STK* ptos, INT8U prio);
INT8U OSTaskDel(INT8U prio);
void OSTimeDly(INT16U ticks);

OS_EVENT* OSSemCreate(INT16U cnt);
void OSSemPend(OS_EVENT* pevent, INT16U timeout, INT8U* perr);
INT8U OSSemPost(OS_EVENT* pevent);
OS_EVENT* OSSemDel(OS_EVENT* pevent, INT8U opt, INT8U* perr);

// Between these two, no other task runs.
OS_CPU_SR OSCPUSaveSR(void);
void OSCPURestoreSR(OS_CPU_SR cpu_sr);

waveout_inst* waveout_open(waveout_args* args);
int waveout_write(waveout_inst* handle, char* buffer, unsigned int count);
int waveout_close(waveout_inst* handle);

int SYSSetVolume(int volume);

// The tracked heap: every block the module allocates comes from here.
void* _malloc(size_t size);
void _free(void* ptr);

#ifdef __cplusplus
}
#endif

#endif
