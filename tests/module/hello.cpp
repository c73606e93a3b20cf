// A module that touches each part of the runtime once and returns 0.
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc != 1 || argv[0] == nullptr)
        return 2;
    char* copy = static_cast<char*>(malloc(strlen(argv[0]) + 1));
    if (copy == nullptr)
        return 3;
    strcpy(copy, argv[0]);
    char text[32];
    snprintf(text, sizeof text, "%s %d", "module", 1);
    printf("%s\n", text);
    free(copy);
    if (strtol("99999999999", nullptr, 10) != LONG_MAX || errno != ERANGE)
        return 5;
    return strcmp(text, "module 1") == 0 ? 0 : 4;
}
