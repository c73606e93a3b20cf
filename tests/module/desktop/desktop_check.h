// What a program written for a desktop C library calls, checked from inside
// a module: each group reports "desktop: GROUP CASE ok" (or FAIL) on the
// debug console.
#ifndef DESKTOP_CHECK_H
#define DESKTOP_CHECK_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void desktopReport(const char* group, const char* name, int ok);
// A line that explains a failure: "desktop:   GROUP CASE: TEXT".
void desktopNote(const char* group, const char* name, const char* text);

// The *64 names, compiled once with _GNU_SOURCE alone and once with
// _LARGEFILE64_SOURCE alone (large_file_gnu.c, large_file_lfs.c): each
// returns 1 when the file and folder it is given read back through them.
int largeFileNamesWithGnuSource(const char* file, const char* folder);
int largeFileNamesWithLargeFileSource(const char* file, const char* folder);
int gnuSecureGetenv(void);

// What glibc's headers give by default (glibc_defaults.c): 1 when each works.
int glibcTypesFromStdlib(void);
int glibcByteOrder(void);
int glibcCdefs(void);
int gettextConfigureCheck(void);
int gettextOlderConfigureCheck(void);

#ifdef __cplusplus
}

void runOptions();
void runMessages();
void runHabits();
void runAbsent();
void runMoreAbsent();
#endif

#endif
