/*
 * exit on a task other than the main one (runtime/exit_task.cpp). Only the
 * main task, which runs AppMain, can end the module; another task that calls
 * exit hands the end to it and sleeps until the ending stops it. The main
 * task leaves main at the next of the port's wait points, where these are
 * called.
 */
#ifndef RUNTIME_EXIT_TASK_H
#define RUNTIME_EXIT_TASK_H

#ifdef __cplusplus
extern "C" {
#endif

/* Before a wait on the kernel semaphore `sem` that may last: on the main
   task, a task that calls exit meanwhile posts `sem` to wake it. Returns
   whether the caller is the main task, for _exit_wait_end. */
int _exit_wait_begin(void* sem);
/* After that wait, once the waiter has tidied up after it: the main task
   leaves main when another task asked for the end. */
void _exit_wait_end(int mainTask);
/* Where the main task may leave main (after a delay, when it reads its
   events): it does when another task asked for the end. A load and a
   compare when none did. */
void _exit_if_asked(void);
/* A part of the port that starts tasks of its own tells how one of them
   ends when it calls exit: `ender` ends the calling task if it is one of
   its own (as the part would end it, so that whoever waits for it goes on)
   and returns otherwise. Up to four parts; adding one twice is harmless. */
void _exit_add_task_ender(void (*ender)(void));

#ifdef __cplusplus
}
#endif

#endif
