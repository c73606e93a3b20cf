// Any text as an input script: the parser refuses it with a message or gives
// changes at increasing times; what it gives, the recorder writes back as a
// script that parses to the same changes.
#include "vandro/frontend/error.h"
#include "vandro/frontend/input_script.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using vandro::frontend::Error;
using vandro::frontend::InputRecorder;
using vandro::frontend::InputScript;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    InputScript script;
    try {
        script = InputScript::parse(text, "fuzz");
    } catch (const Error& e) {
        if (std::string_view(e.what()).empty())
            std::abort();
        return 0;
    }
    const auto& changes = script.changes();
    InputRecorder recorder;
    recorder.record(0, {});
    for (size_t i = 0; i < changes.size(); ++i) {
        if (i > 0 && changes[i].time <= changes[i - 1].time)
            std::abort();
        if (script.at(changes[i].time) != changes[i].state)
            std::abort();
        if (i > 0 && script.nextChangeAfter(changes[i - 1].time) != changes[i].time)
            std::abort();
        recorder.record(changes[i].time, changes[i].state);
    }
    if (!changes.empty() && script.nextChangeAfter(changes.back().time) != InputScript::kNever)
        std::abort();
    const InputScript replayed = InputScript::parse(recorder.text(), "replay");
    for (const auto& change : changes)
        if (replayed.at(change.time) != change.state)
            std::abort();
    return 0;
}
