/* SDL's threads on the console's kernel tasks: the runtime's threads
   (runtime/thread.h), which the POSIX threads share. What SDL's generic
   thread code keeps per thread, and what the port's other parts (its locks,
   the timer thread) take from the thread backend. */
#ifndef SDL_VANDRO_SYSTHREAD_C_H
#define SDL_VANDRO_SYSTHREAD_C_H

#include "SDL_stdinc.h"

#include "runtime/thread.h"

typedef _thread* SYS_ThreadHandle;

/* The timer thread runs above the main task, so that timers fire while the
   main task is busy; SDL's other threads take the runtime's band. */
#define VANDRO_TIMER_THREAD_PRIORITY 7

#ifdef __cplusplus
/* The port's own C++ records; this header may be read inside extern "C". */
extern "C++" {

/* A critical section: no other task runs inside it. */
class VANDRO_Critical {
  public:
    VANDRO_Critical();
    ~VANDRO_Critical();
    VANDRO_Critical(const VANDRO_Critical&) = delete;
    VANDRO_Critical& operator=(const VANDRO_Critical&) = delete;

  private:
    Uint32 saved_;
};

} // extern "C++"
#endif

#endif
