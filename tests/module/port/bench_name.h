// A benchmark module takes its work from its own file name,
// "<module>-<what>-<count>.app", so one image serves every case.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Copies <what> into `what` (at most `size` bytes with its end) and sets
// `count`; false when the path's file name does not have that form.
bool benchName(const char* path, char* what, size_t size, uint32_t* count);
