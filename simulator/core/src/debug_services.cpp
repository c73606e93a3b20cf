/*
 * Installs the debug services a module calls by name. Characters and formatted text go to one
 * output stream. Serial input always reports nothing waiting. abort stops the run through run
 * control, with the caller's return address in the message.
 */
#include "vandro/sim/guest_format.h"
#include "vandro/sim/run_control.h"
#include "vandro/sim/service_table.h"
#include "vandro/sim/services.h"

#include <cstdio>
#include <ostream>

namespace vandro::sim {

void DebugServices::install(ServiceTable& t) {
    t.provide("serial_putc", [this](ServiceCall& c) {
        out_.put(static_cast<char>(c.arg(0)));
        // Output is flushed only at a newline, so characters sent one at a time show up a line at
        // a time.
        if (static_cast<char>(c.arg(0)) == '\n')
            out_.flush();
        c.result(c.arg(0) & 0xFF);
    });
    // Nothing ever arrives on the serial line.
    t.provide("serial_getc", [](ServiceCall& c) { c.result(static_cast<uint32_t>(-1)); });
    t.provide("printf", [this](ServiceCall& c) {
        VariadicArgs args(c, 1);
        const std::string text = formatGuest(c.memory(), c.arg(0), args);
        out_ << text;
        out_.flush();
        // The result is the length of the formatted text, not of the format string.
        c.result(static_cast<uint32_t>(text.size()));
    });
    t.provide("abort", [this](ServiceCall& c) {
        char text[96];
        std::snprintf(text, sizeof text, "the module called abort (from 0x%08x)",
                      c.returnAddress());
        StopSite site;
        site.kind = "the module called abort";
        control_.stop(Outcome::Aborted, text, std::move(site));
    });
}

} // namespace vandro::sim
