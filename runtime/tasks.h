// The module's own tasks, as far as the runtime needs to know them.
#pragma once

extern "C" {
// Deletes every task the module started through the firmware that has not
// ended yet (runtime/tasks.cpp); called from the main task at the module's end.
void _task_stop_all(void);
// What _task_stop_all does in a module without threads; with them,
// runtime/thread.cpp's _task_stop_all does it and then frees the threads
// the end stopped (tasks.cpp's is a weak name for this one, so that a module
// without threads pays nothing for them).
void _task_stop_started(void);

// The main task, which runs AppMain, and exit on the others
// (runtime/exit_task.cpp): AppMain records which task it runs on; exit
// leaves main at once on it, and on another task hands the end to it.
void _exit_task_record_main(void);
int _task_is_main(void);
[[noreturn]] void _exit_from_task(int status, bool quick);
// Leaves main for AppMain's ending, as exit (quick: _exit) does
// (runtime/entry_point.cpp); on the main task only.
[[noreturn]] void _exit_leave(int status, bool quick);
}
