/* The firmware services and tracked-heap calls the console port makes. The
   services are import slots filled by the loader; the heap is the runtime's. */
#ifndef VANDRO_PORT_FIRMWARE_H
#define VANDRO_PORT_FIRMWARE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The firmware fills all three masks; bit n of `status` is set while key n is held. */
typedef struct KEY_STATUS {
    uint32_t pressed;
    uint32_t released;
    uint32_t status;
} KEY_STATUS;

uint32_t OSTimeGet(void);
void OSTimeDly(uint16_t ticks);

int kbd_get_status(KEY_STATUS* ks);
/* Negative when the system asks the application to leave. */
int sys_judge_event(void* unused);

void* LCDGetFB(void);
void LCDFlushFB(void);

void* _malloc(size_t numbytes);
void _free(void* region);

#ifdef __cplusplus
}
#endif

#endif
