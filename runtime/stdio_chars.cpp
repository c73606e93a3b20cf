// Byte and line operations, built on fread and fwrite: one firmware call per byte.
#include "runtime/firmware.h"
#include "stdio_internal.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

using runtime::isStandard;
using runtime::memoryOf;

extern "C" {

int fgetc(FILE* stream) {
    unsigned char byte;
    return fread(&byte, 1, 1, stream) == 1 ? byte : EOF;
}

int _stream_getc(FILE* stream) {
    return fgetc(stream);
}

int getc(FILE* stream) {
    return fgetc(stream);
}

int getchar(void) {
    return fgetc(stdin);
}

char* fgets(char* s, int n, FILE* stream) {
    if (s == nullptr || stream == nullptr || n < 0)
        return nullptr;
    if (n == 0)
        return s;
    int stored = 0;
    while (stored < n - 1) {
        int c = fgetc(stream);
        if (c == EOF) {
            if (stored == 0)
                return nullptr;
            break;
        }
        s[stored++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    s[stored] = '\0';
    return s;
}

// There is no bound on s: the caller's buffer must hold the line. Reading
// stdin yields nothing, so in this module it never stores a byte.
char* gets(char* s) {
    if (s == nullptr)
        return nullptr;
    size_t stored = 0;
    for (int c = fgetc(stdin); c != EOF && c != '\n'; c = fgetc(stdin))
        s[stored++] = static_cast<char>(c);
    if (stored == 0)
        return nullptr;
    s[stored] = '\0';
    return s;
}

int fputc(int c, FILE* stream) {
    if (c < -128 || c > 255)
        return EOF;
    unsigned char byte = static_cast<unsigned char>(c & 0xFF);
    if (isStandard(stream) || stream->type == _file_type_pipe)
        return fwrite(&byte, 1, 1, stream) == 1 ? c : EOF;
    if (stream->type == _file_type_file) {
        int32_t n = fsys_fwrite(&byte, 1, 1, stream->data);
        if (n != 1) {
            stream->eof = 1;
            stream->error = n < 0 ? 1 : stream->error;
            if (n == 0)
                errno = ENOSPC; // the card is full
            return EOF;
        }
        return c;
    }
    _file_mem_t* memory = memoryOf(stream);
    if (!memory->write) {
        stream->error = 1;
        return EOF;
    }
    if (memory->offset == memory->size) {
        stream->eof = 1;
        return EOF;
    }
    memory->base[memory->offset++] = byte;
    return c;
}

int putc(int c, FILE* stream) {
    return fputc(c, stream);
}

int putchar(int c) {
    return fputc(c, stdout);
}

int fputs(const char* str, FILE* stream) {
    if (stream == nullptr)
        return EOF;
    if (str == nullptr)
        return 0;
    size_t length = strlen(str);
    return fwrite(str, 1, length, stream) == length ? 0 : EOF;
}

// The text and a newline, as C has it (the compiler turns printf("text\n")
// into puts("text")).
int puts(const char* s) {
    if (fputs(s, stdout) == EOF || fwrite("\n", 1, 1, stdout) != 1)
        return EOF;
    return 0;
}

} // extern "C"
