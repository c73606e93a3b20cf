// What the stream files share: telling the kinds of stream apart.
#pragma once

#include "runtime/file.h"

// Tells the descriptor table that a stream is gone (runtime/fcntl.cpp).
extern "C" void _fd_stream_closed(_file_t* stream);

namespace runtime {

// The standard streams stand only for themselves; nothing lies behind them.
inline bool isStandard(const _file_t* stream) {
    auto* address = reinterpret_cast<const uint8_t*>(stream);
    auto* reserved = reinterpret_cast<const uint8_t*>(&_stream_reserved);
    return address >= reserved && address < reserved + sizeof _stream_reserved;
}

inline _file_mem_t* memoryOf(_file_t* stream) {
    return static_cast<_file_mem_t*>(stream->data);
}

} // namespace runtime
