#include "vandro/sim/guest_layout.h"
#include "vandro/sim/guest_memory.h"
#include "vandro/sim/service_table.h"
#include "vandro/sim/services.h"

namespace vandro::sim {

namespace {

// UTF-16LE to the firmware's code page, Latin-1: characters it lacks become '?'.
std::string toLatin1(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i; // a surrogate pair is one character
        out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
    }
    return out;
}

} // namespace

void TextServices::install(ServiceTable& t) {
    t.provide("__to_locale_ansi", [](ServiceCall& c) {
        GuestMemory& memory = c.memory();
        std::string text = toLatin1(memory.readText16(c.arg(0), memory.size() / 2));
        // The firmware's buffer holds one text at a time; longer texts are cut.
        if (text.size() >= layout::kTextBufferSize)
            text.resize(layout::kTextBufferSize - 1);
        memory.write(layout::kTextBuffer, text.c_str(), text.size() + 1);
        c.result(layout::kTextBuffer);
    });
}

} // namespace vandro::sim
