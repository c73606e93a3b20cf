// picolibc's scanner reading one of the runtime's streams. The scanner takes
// its bytes from a picolibc stream record whose get function reads the
// runtime's stream one byte at a time; the one byte the scanner reads ahead
// and pushes back stays in that record, so it is handed back to the runtime's
// stream (a step back) before the call returns. This file sees picolibc's own
// <stdio.h>, for its stream record, and nothing of the runtime's.
#include PICOLIBC_STDIO_H

#include "stdio_internal.h"

extern "C" {
// picolibc's scanner, under the name the module's copy of picolibc gives it.
int __picolibc_vfscanf(FILE* stream, const char* format, va_list args);
}

namespace {

// picolibc's record first, so that the scanner's stream is the source itself.
struct ScanSource {
    FILE file;
    _file_t* stream;
};

int getByte(FILE* file) {
    auto* source = reinterpret_cast<ScanSource*>(file);
    int c = _stream_getc(source->stream);
    return c < 0 ? _FDEV_EOF : c;
}

} // namespace

extern "C" int _stream_vscan(_file_t* stream, const char* format, va_list args) {
    ScanSource source{};
    source.file.flags = __SRD;
    source.file.get = getByte;
    source.stream = stream;
    int result = __picolibc_vfscanf(&source.file, format, args);
    // picolibc keeps the byte with 0x100 set, as the runtime's streams do.
    if (source.file.unget != 0)
        _stream_unread(stream, source.file.unget & 0xFF);
    return result;
}
