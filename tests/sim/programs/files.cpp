// Files on drive A:. The test puts data.bin ("0123456789"), a folder sub, a
// link "escape" that points out of the module's folder, a link "notes.txt" to
// a file outside that does not exist yet, and a FIFO "pipe" beside the module.
#include "firmware.h"

namespace {

// Raw 24-byte record that fsys_stat fills. size() reads the signed 32-bit value at byte offset 8,
// and the tests read byte 2 as the attribute byte.
struct StatRecord {
    u8 bytes[24];
    s32 size() const { return *reinterpret_cast<const s32*>(bytes + 8); }
};

void reading() {
    void* f = fsys_fopen("A:\\GAME\\data.bin", "rb");
    check(f != 0, "fopen of a file beside the module");
    char buffer[16] = {0};
    // data.bin holds ten bytes, so elements of four read as 4 + 4 + 2. The count is 2 whole
    // elements, yet the partial tail '8','9' still lands in buffer[8..9].
    checkEqual(fsys_fread(buffer, 4, 3, f), 2, "fread gives whole elements only");
    check(buffer[7] == '7' && buffer[8] == '8', "the bytes of a partial element still land");
    check(fsys_feof(f) != 0, "feof after reading past the end");
    checkEqual(fsys_fseek(f, 0, 0), 0, "fseek to the start");
    check(fsys_feof(f) == 0, "a seek clears the end");
    // Origin 2 counts from the end: 10 - 2 = 8, which fsys_fseek returns here. The next read of up
    // to 5 bytes then gets only 2 and leaves the position at 10.
    checkEqual(fsys_fseek(f, -2, 2), 8, "fseek from the end gives the new position");
    checkEqual(fsys_fread(buffer, 1, 5, f), 2, "fread of the last two bytes");
    checkEqual(fsys_ftell(f), 10, "ftell at the end");
    check(fsys_ferror(f) == 0, "no error");
    checkEqual(fsys_fclose(f), 0, "fclose");
    // Compared as u32 so that a -1 result matches and checkEqual can print it.
    checkEqual(static_cast<u32>(fsys_fclose(f)), static_cast<u32>(-1), "a second fclose fails");

    void* g = fsys_fopen("a:/game/DATA.BIN", "rb");
    check(g != 0, "names compare without case and take either separator");
    fsys_fclose(g);
    void* h = fsys_fopen("data.bin", "rb");
    check(h != 0, "a relative name starts in the module's folder");
    fsys_fclose(h);
    void* i = fsys_fopen("A:\\GAME\\sub\\..\\.\\data.bin", "rb");
    check(i != 0, "dot components inside the folder are fine");
    fsys_fclose(i);
    // 0x1234 is an address no fopen returned here, standing in for a forged handle.
    checkEqual(static_cast<u32>(fsys_fread(buffer, 1, 1, reinterpret_cast<void*>(0x1234))),
               static_cast<u32>(-1), "a made-up handle is refused");
    check(fsys_fopen("A:\\GAME\\data.bin", "rz") == 0, "a mode the firmware does not know");
}

// Order matters: rename needs the folder made by the first mkdir, and stat after remove confirms
// the file is gone. newdir itself is left in place.
void writing() {
    void* f = fsys_fopen("A:\\GAME\\out.txt", "wb");
    check(f != 0, "a new file can be created");
    checkEqual(fsys_fwrite("hello", 1, 5, f), 5, "fwrite");
    checkEqual(fsys_flush_cache(f), 0, "flush");
    fsys_fclose(f);
    StatRecord st;
    check(fsys_stat("A:\\GAME\\out.txt", &st) == 0 && st.size() == 5, "stat gives the size");
    checkEqual(fsys_mkdir("A:\\GAME\\newdir"), 0, "mkdir");
    check(fsys_mkdir("A:\\GAME\\newdir") != 0, "mkdir of an existing folder fails");
    checkEqual(fsys_rename("A:\\GAME\\out.txt", "A:\\GAME\\newdir\\moved.txt"), 0, "rename");
    check(fsys_stat("A:\\GAME\\newdir\\moved.txt", &st) == 0 && st.size() == 5,
          "the renamed file keeps its bytes");
    checkEqual(fsys_remove("A:\\GAME\\newdir\\moved.txt"), 0, "remove");
    check(fsys_stat("A:\\GAME\\newdir\\moved.txt", &st) != 0, "a removed file is gone");
    // Byte 2 of the stat record is compared with 0x10, the folder attribute FindRecord also uses.
    check(fsys_stat("A:\\GAME", &st) == 0 && st.bytes[2] == 0x10,
          "the module's folder is a folder");
}

// Every path here would resolve outside A:\GAME, through "..", another drive, a link pointing out,
// or a dangling link, or it names a FIFO; each must be refused.
void confinement() {
    check(fsys_fopen("A:\\GAME\\..\\..\\..\\etc\\passwd", "rb") == 0, "no way up and out");
    check(fsys_fopen("A:\\outside.txt", "wb") == 0, "nothing beside the module's folder");
    check(fsys_fopen("C:\\x.txt", "wb") == 0, "no other drive");
    check(fsys_fopen("A:\\GAME\\escape", "rb") == 0, "no link out of the folder");
    StatRecord st;
    check(fsys_stat("A:\\GAME\\escape", &st) != 0, "stat does not follow a link out either");
    check(fsys_rename("A:\\GAME\\data.bin", "A:\\GAME\\..\\stolen.bin") != 0,
          "rename stays inside");
    check(fsys_remove("A:\\GAME") != 0, "the module's folder cannot be removed");
    // notes.txt is a link whose outside target does not exist yet. Opening it for writing would
    // create that target, so the open must fail rather than follow the link.
    check(fsys_fopen("notes.txt", "wb") == 0, "no file made outside through a dangling link");
    // Names compare without case, so the upper-case name reaches the same link.
    check(fsys_fopen("A:\\GAME\\NOTES.TXT", "ab") == 0, "nor appended to");
    // Opening a FIFO for reading can block until a writer appears. The check needs the call both
    // to return and to give null.
    check(fsys_fopen("pipe", "rb") == 0, "a FIFO is no file, and opening it does not wait");
    check(fsys_stat("notes.txt", &st) != 0, "stat refuses the dangling link out");
}

// Exact, case-sensitive comparison: equal only when both strings reach their terminator at the
// same index.
bool same(const char* a, const char* b) {
    while (*a != '\0' && *a == *b)
        ++a, ++b;
    return *a == *b;
}

// The folder lists what the module can reach, the way the other services see it.
void searching() {
    FindRecord record;
    // The listing is expected to apply the same rules as fopen, so escape, notes.txt and pipe must
    // not show up.
    void* search = fsys_findfirst("A:\\GAME\\*", &record);
    check(search != 0, "findfirst of the module's folder");
    check(same(record.name, ".") && record.attributes == 0x10, "\".\" comes first, a folder");
    bool data = false, sub = false, hidden = false;
    // Starts at 1 to count the "." that findfirst already returned.
    int entries = 1;
    while (fsys_findnext(search, &record) == 0) {
        ++entries;
        if (same(record.name, "data.bin"))
            data = record.attributes == 0x20 && record.size == 10;
        if (same(record.name, "sub"))
            sub = record.attributes == 0x10;
        // Sticky: once any forbidden name has appeared, hidden stays true.
        hidden = hidden || same(record.name, "escape") || same(record.name, "notes.txt") ||
                 same(record.name, "pipe");
    }
    check(data, "a file with its size");
    check(sub, "a folder");
    check(!hidden, "no link out, no dangling link, no FIFO");
    check(entries >= 5, "the dots, the files and the folders");
    // Once the search is exhausted, each further findnext keeps giving -1.
    checkEqual(static_cast<u32>(fsys_findnext(search, &record)), static_cast<u32>(-1),
               "the end stays the end");
    checkEqual(fsys_findclose(search), 0, "findclose");
    checkEqual(static_cast<u32>(fsys_findclose(search)), static_cast<u32>(-1),
               "a closed search is no search");
    // Two ".." steps from A:\GAME climb above the drive root.
    check(fsys_findfirst("A:\\GAME\\..\\..\\*", &record) == 0, "no search above the drive");
    check(fsys_findfirst("A:\\GAME\\escape\\*", &record) == 0, "nor through a link out");
    // A relative pattern resolves against the module's folder. DATA.* matches data.bin without
    // case, and only that name, so the following findnext fails.
    void* one = fsys_findfirst("DATA.*", &record);
    check(one != 0 && same(record.name, "data.bin"), "a relative pattern, without case");
    check(fsys_findnext(one, &record) != 0, "that fits one name");
    fsys_findclose(one);
}

} // namespace

// writing() runs before searching(), so the newdir it leaves is among the entries counted there.
extern "C" int AppMain(const u16*, void*) {
    reading();
    writing();
    confinement();
    searching();
    return failures;
}
