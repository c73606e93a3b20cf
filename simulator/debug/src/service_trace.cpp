#include "vandro/debug/service_trace.h"

#include "vandro/sim/debug_hook.h"
#include "vandro/sim/guest_memory.h"
#include "vandro/sim/hex.h"
#include "vandro/sim/service_table.h"
#include "vandro/sim/virtual_clock.h"

#include <cstdio>
#include <map>
#include <set>
#include <ostream>

namespace vandro::debug {

using sim::hex;

namespace {

// Argument types, one letter each: s text (a path, a mode), f printf format,
// w UTF-16 text, h handle or address, i signed number, u size or count,
// c character, F a function's address. Services missing here show r0-r3.
const std::map<std::string, std::string>& signatures() {
    static const std::map<std::string, std::string> table = {
        {"OSTaskCreate", "Fhhi"}, {"OSTaskDel", "i"},      {"OSTimeDly", "u"},
        {"OSTimeGet", ""},        {"OSSemCreate", "u"},    {"OSSemPend", "huh"},
        {"OSSemPost", "h"},       {"OSSemDel", "hih"},     {"OSCPUSaveSR", ""},
        {"OSCPURestoreSR", "h"},  {"malloc", "u"},         {"free", "h"},
        {"FlushDCache", ""},      {"InvalidICache", ""},   {"__to_locale_ansi", "w"},
        {"LCDGetFB", ""},         {"LCDFlushFB", ""},      {"kbd_get_status", "h"},
        {"sys_judge_event", "h"}, {"fsys_fopen", "ss"},    {"fsys_fread", "huuh"},
        {"fsys_fwrite", "huuh"},  {"fsys_fseek", "hii"},   {"fsys_ftell", "h"},
        {"fsys_feof", "h"},       {"fsys_ferror", "h"},    {"fsys_fclose", "h"},
        {"fsys_flush_cache", ""}, {"fsys_stat", "sh"},     {"fsys_mkdir", "s"},
        {"fsys_remove", "s"},     {"fsys_rename", "ss"},   {"waveout_open", "h"},
        {"waveout_write", "hhu"}, {"waveout_close", "h"},  {"SYSSetVolume", "i"},
        {"serial_putc", "c"},     {"serial_getc", ""},     {"printf", "f"},
        {"abort", ""},
        {"DVCOpenDevice", "s"},   {"DVCReadDevice", "hhu"}, {"DVCCloseDevice", "h"},
    };
    return table;
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"') { // backslashes stay: they are the paths' separators
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c >= 0x7F) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02x", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Frames searched for the module's own caller: the runtime's calls nest a
// few deep at most (fopen, its path helpers, the allocator).
constexpr size_t kCallerDepth = 12;

// The runtime's allocator and lock functions, which a module without lines
// (no debug twin) still names.
const std::set<std::string>& runtimeHeapNames() {
    static const std::set<std::string> names = {
        "_malloc",       "_calloc",        "_realloc",      "_free",          "_malloc_list_add",
        "__wrap_malloc", "__wrap_calloc",  "__wrap_realloc", "__wrap_free",   "_memsys_init",
        "_memsys_cleanup", "_malloc_reclaim"};
    return names;
}

// The SDK's runtime as its build records its sources, relative to the
// project: "runtime/malloc.cpp".
bool runtimeSource(const std::string& file) {
    return file.rfind("runtime/", 0) == 0;
}

// "__wrap_malloc" is the module's malloc.
std::string shownName(const FunctionSymbol& f) {
    const std::string wrap = "__wrap_";
    return f.shown.rfind(wrap, 0) == 0 ? f.shown.substr(wrap.size()) : f.shown;
}

} // namespace

ServiceTrace::ServiceTrace(std::ostream& out, const sim::ServiceTable& table,
                           const sim::GuestMemory& memory, const sim::VirtualClock& clock,
                           const Unwinder& unwinder, std::set<std::string> only, bool withRuntime)
    : out_(out), table_(table), memory_(memory), clock_(clock), unwinder_(unwinder),
      only_(std::move(only)), withRuntime_(withRuntime) {
    // The firmware's heap is the runtime's alone (the module's malloc and
    // free are the runtime's): hidden whoever the return address names, as
    // the runtime's free reaches it by a tail call from the module's code.
    for (const char* name : {"malloc", "free"})
        if (const auto number = table.number(name))
            heapServices_.insert(*number);
    for (const char* name : {"OSCPUSaveSR", "OSCPURestoreSR"})
        if (const auto number = table.number(name))
            lockServices_.insert(*number);
}

bool ServiceTrace::inRuntime(const Frame& frame) const {
    if (!frame.function)
        return false;
    const auto known = runtimeFunctions_.find(frame.function->start);
    if (known != runtimeFunctions_.end())
        return known->second;
    bool runtime = runtimeHeapNames().count(frame.function->name) != 0;
    if (!runtime) {
        // The function's own first line: a caller's line may be a header's
        // inlined code.
        const Frame start = unwinder_.symbolise(frame.function->start, false);
        runtime = start.line ? runtimeSource(start.line->file)
                             : frame.line && runtimeSource(frame.line->file);
    }
    runtimeFunctions_.emplace(frame.function->start, runtime);
    return runtime;
}

bool ServiceTrace::isRuntimeHeapCall(const sim::ServiceCallRecord& call) const {
    if (heapServices_.count(call.number))
        return true;
    if (!lockServices_.count(call.number))
        return false;
    // By call site: symbolising every call of the allocator would cost more
    // than the rest of the trace.
    const auto known = runtimeCallSites_.find(call.returnAddress);
    if (known != runtimeCallSites_.end())
        return known->second;
    const bool runtime = inRuntime(unwinder_.symbolise(call.returnAddress & ~1u, true));
    runtimeCallSites_.emplace(call.returnAddress, runtime);
    return runtime;
}

std::string ServiceTrace::caller(const sim::ServiceCallRecord& call) const {
    const Frame direct = unwinder_.symbolise(call.returnAddress & ~1u, true);
    if (!direct.function)
        return hex(call.returnAddress);
    if (!call.context || !inRuntime(direct))
        return direct.function->shown;
    // The runtime called the firmware for someone: name the module's function,
    // then the runtime's function that made the call ("via fopen"). A call
    // the runtime makes for itself (AppMain's start) names the runtime's
    // outermost function instead.
    const std::string runtimeCaller = shownName(*direct.function);
    std::string outermost = runtimeCaller;
    for (uint32_t pc : unwinder_.addresses(*call.context, true, kCallerDepth)) {
        const Frame frame = unwinder_.symbolise(pc & ~1u, (pc & 1u) != 0);
        if (!frame.function)
            break;
        if (!inRuntime(frame))
            return frame.function->shown + " via " + runtimeCaller;
        outermost = shownName(*frame.function);
    }
    return outermost == runtimeCaller ? runtimeCaller : outermost + " via " + runtimeCaller;
}

std::string ServiceTrace::argument(char type, uint32_t value) const {
    try {
        switch (type) {
        case 's':
        case 'f':
            return value ? quoted(memory_.readText(value, 256)) : "NULL";
        case 'w': {
            if (!value)
                return "NULL";
            std::string narrow;
            for (char16_t c : memory_.readText16(value, 256))
                narrow += c < 0x80 ? static_cast<char>(c) : '?';
            return "u" + quoted(narrow);
        }
        case 'i':
            return std::to_string(static_cast<int32_t>(value));
        case 'u':
            return std::to_string(value);
        case 'c':
            return value >= 0x20 && value < 0x7F ? "'" + std::string(1, static_cast<char>(value)) + "'"
                                                 : std::to_string(value);
        case 'F': {
            const Frame f = unwinder_.symbolise(value & ~1u, false);
            return f.function ? f.function->shown : hex(value);
        }
        default:
            return hex(value);
        }
    } catch (const std::exception&) {
        return hex(value) + " (unreadable)";
    }
}

std::string ServiceTrace::line(const sim::ServiceCallRecord& call) const {
    const std::string name = table_.name(call.number);
    const uint64_t us = clock_.micros();
    char head[64];
    std::snprintf(head, sizeof head, "[%llu.%06llu] task %u: ",
                  static_cast<unsigned long long>(us / 1000000),
                  static_cast<unsigned long long>(us % 1000000), call.priority);
    std::string text = head + name + "(";
    const auto found = signatures().find(name);
    const std::string types = found != signatures().end() ? found->second : "hhhh";
    for (size_t i = 0; i < types.size() && i < 4; ++i)
        text += (i ? ", " : "") + argument(types[i], call.args[i]);
    if (name == "printf")
        text += ", ...";
    text += ")";
    // Results that are addresses or handles read better in hex.
    static const std::set<std::string> addresses = {
        "malloc", "LCDGetFB", "fsys_fopen", "OSSemCreate", "OSSemDel", "__to_locale_ansi",
        "waveout_open", "DVCOpenDevice"};
    if (name != "free" && name != "abort")
        text += " = " + (addresses.count(name) ? hex(call.result)
                                              : std::to_string(static_cast<int32_t>(call.result)));
    if (call.waits)
        text += " (waits)";
    text += " from " + caller(call);
    return text;
}

void ServiceTrace::serviceCalled(const sim::ServiceCallRecord& call) {
    if (!only_.empty() && !only_.count(table_.name(call.number)))
        return;
    // The firmware's own entry points (AppMain's return, a task body's) are
    // not calls the module made.
    if (call.number >= table_.names().size())
        return;
    if (!withRuntime_ && isRuntimeHeapCall(call))
        return;
    out_ << line(call) << '\n';
}

} // namespace vandro::debug
