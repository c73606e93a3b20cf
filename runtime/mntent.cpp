// The table of mounts: the console keeps none, so opening it fails as a
// missing table's file does (ENOENT) and nothing is ever read from it.
#include <errno.h>
#include <mntent.h>
#include <string.h>

extern "C" {

FILE* setmntent(const char* file, const char* mode) {
    (void)file;
    (void)mode;
    errno = ENOENT;
    return nullptr;
}

struct mntent* getmntent(FILE* stream) {
    (void)stream;
    return nullptr;
}

struct mntent* getmntent_r(FILE* stream, struct mntent* entry, char* buffer, int size) {
    (void)stream;
    (void)entry;
    (void)buffer;
    (void)size;
    return nullptr;
}

int addmntent(FILE* stream, const struct mntent* entry) {
    (void)stream;
    (void)entry;
    errno = EBADF;
    return 1;
}

// Always 1, as glibc's.
int endmntent(FILE* stream) {
    if (stream != nullptr)
        fclose(stream);
    return 1;
}

// The options are a list split by commas; an option matches whole, or up to
// an '=' that gives it a value.
char* hasmntopt(const struct mntent* entry, const char* option) {
    const size_t length = strlen(option);
    for (char* at = entry->mnt_opts; at != nullptr && *at != '\0';) {
        if (strncmp(at, option, length) == 0 &&
            (at[length] == '\0' || at[length] == ',' || at[length] == '='))
            return at;
        at = strchr(at, ',');
        if (at != nullptr)
            ++at;
    }
    return nullptr;
}

} // extern "C"
