// The mode texts of fopen, as C and POSIX write them, and the firmware's own:
// r, w or a first; then, in any order, '+' for update, 'x' for a file that
// must not exist yet, 'b' and 't' (binary and text are the same here), and
// whatever else a desktop C library accepts (glibc's 'e', 'm', 'c' and
// ",ccs="), which changes nothing. The firmware knows r, w and a with b and +.
#include "runtime/firmware.h"
#include "stdio_internal.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>

extern "C" {

bool _open_mode(const char* mode, _open_mode_t* how) {
    if (mode == nullptr)
        return false;
    char kind = mode[0];
    bool update = strchr(mode, '+') != nullptr;
    how->exclusive = strchr(mode, 'x') != nullptr;
    // 'x' means something only for a file that is created anew.
    if ((kind != 'r' && kind != 'w' && kind != 'a') || (how->exclusive && kind != 'w'))
        return false;
    how->firmware[0] = kind;
    how->firmware[1] = 'b';
    how->firmware[2] = update ? '+' : '\0';
    how->firmware[3] = '\0';
    how->access = update ? O_RDWR : kind == 'r' ? O_RDONLY : O_WRONLY;
    if (kind == 'a')
        how->access |= O_APPEND;
    return true;
}

int _name_kind(const char* path) {
    fsys_stat_t record;
    memset(&record, 0, sizeof record);
    if (fsys_stat(path, &record) != 0)
        return 0;
    return record.attributes == FSYS_ATTRIBUTE_FOLDER ? FSYS_ATTRIBUTE_FOLDER : FSYS_ATTRIBUTE_FILE;
}

int _open_error(const char* path) {
    switch (_name_kind(path)) {
    case 0:
        return ENOENT;
    case FSYS_ATTRIBUTE_FOLDER:
        return EISDIR;
    default:
        return EACCES;
    }
}

} // extern "C"
