/* Key-control library: key levels from the firmware's key status, how long each
   key has kept its level, and an input lock. Times are in clock units. */
#ifndef VANDRO_CONTROL_CONTROL_H
#define VANDRO_CONTROL_CONTROL_H

#include <stdint.h>

#include "timer.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What kbd_get_status fills; bit n of `status` is set while key n is held. */
typedef struct KEY_STATUS {
    uint32_t pressed;
    uint32_t released;
    uint32_t status;
} KEY_STATUS;

typedef struct control_state {
    uint8_t changed; /* the key's level differs from the previous poll */
    uint8_t pressed; /* the key is held */
    uint8_t repeat;  /* held, and either just pressed or held for _control_repeat */
} control_state;

/* Library state. Entry 0 of _control_status is the latest reading, entry 1 the
   one before it. */
extern KEY_STATUS _control_status[2];
extern uint32_t _control_duration[32];
extern uint32_t _control_repeat;
extern timer* _control_timer;
extern uint32_t _control_lock;

void control_init(void);
void control_term(void);
void control_poll(void);
control_state control_check(uint32_t inControl);
void control_lock(uint32_t inDuration);

#ifdef __cplusplus
}
#endif

#endif
