// SDL opens the session bus when a display is around, and by design never
// calls dbus_shutdown(), so libdbus keeps its global buffers until exit.
// That is libdbus's own bookkeeping, not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
