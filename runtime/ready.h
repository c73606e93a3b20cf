// What a descriptor allows without waiting, for select and poll
// (runtime/ready.cpp), and their shared wait over the pipes among them.
#pragma once

#include "wait.h"

#include <stdint.h>

constexpr int kReadyRead = 1;
constexpr int kReadyWrite = 2;
constexpr int kReadyOtherEndClosed = 4;
constexpr int kReadyData = 8; // there are bytes to read (not only the end of file)

// A scan of the caller's descriptors: its answer is the number ready (or -1
// with errno set); for each pipe end it meets it may ask to be woken by
// calling watch(list). Called in a critical section.
struct _ready_scan {
    int (*scan)(void* context, _ready_scan* self);
    void* context;
    _wait_node** lists[64];
    int watched;
};

extern "C" {
// kReady* bits of descriptor fd, or -1 for a descriptor that is not open;
// *waiters: the list to join to hear of its change (null for a file, which
// is always ready).
int _fd_readiness(int fd, _wait_node*** waiters);
// Adds a list the scan wants to be woken by (skipped when 64 are watched).
void _ready_watch(_ready_scan* scan, _wait_node** list);
// Scans until something is ready, or `ticks` pass (kWaitForever: no
// time-out; 0: once). The scan's last answer.
int _ready_wait(_ready_scan* scan, uint32_t ticks);
}
