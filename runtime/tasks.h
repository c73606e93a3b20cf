// The module's own tasks, as far as the runtime needs to know them.
#pragma once

extern "C" {
// Deletes every task the module started through the firmware that has not
// ended yet (runtime/tasks.cpp); called from the main task at the module's end.
void _task_stop_all(void);
}
