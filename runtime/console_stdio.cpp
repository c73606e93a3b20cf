// The library runtime_console_stdio: linked into a module, it makes the
// standard output streams and COM0 write to the firmware's debug console
// instead of nowhere. The stream layer looks for this writer through a weak
// reference (stdio_internal.h), and the library's link option names it as an
// undefined symbol, so that the linker takes it from the archive.
#include "runtime/debug.h"

#include <stddef.h>

extern "C" size_t _console_write(const void* bytes, size_t length) {
    const auto* byte = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < length; ++i)
        serial_putc(byte[i]);
    return length;
}
