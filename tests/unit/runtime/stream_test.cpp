/*
 * Drives the runtime's stdio layer on the fake firmware. It covers file streams whose names
 * resolve into A:\GAME\, memory streams over a caller's buffer or their own, and the standard and
 * serial streams, which move no data. Each test opens through rt_fopen or rt_fmemopen, then checks
 * counts, positions and the end and error indicators. To make transfers fail, tests reach the
 * fake's OpenFile through the stream's data field. The fixture's teardown then checks that every
 * firmware block was given back.
 */
#include "fixture.h"

#include <cstring>
#include <string>

namespace {

class StreamTest : public ModuleFolderTest {
  protected:
    // Keys are full firmware paths, since names arrive there resolved.
    void addFile(const std::string& path, const std::string& text) {
        fw().files[path] = std::vector<uint8_t>(text.begin(), text.end());
    }
    std::string fileText(const std::string& path) {
        const auto& bytes = fw().files[path];
        return std::string(bytes.begin(), bytes.end());
    }
};

// The count a transfer gives, as the signed 32-bit value the module sees.
int32_t moved(size_t count) {
    return static_cast<int32_t>(count);
}

// Streams with no firmware file behind them; StandardStreamsLeadNowhere runs every call on each.
RtFile* const standardStreams[] = {_stream_stdin, _stream_stdout, _stream_stderr, _serial};

TEST_F(StreamTest, OpenResolvesTheNameAndPassesTheModeOn) {
    addFile("A:\\GAME\\splash.png", "png");
    RtFile* f = rt_fopen("splash.png", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fw().opens.back(),
              std::make_pair(std::string("A:\\GAME\\splash.png"), std::string("rb")));
    EXPECT_EQ(rt_feof(f), 0);
    EXPECT_EQ(rt_fclose(f), 0);
}

TEST_F(StreamTest, LeadingSeparatorReachesTheFirmwareAsGiven) {
    EXPECT_EQ(rt_fopen("/abs.bin", "rb"), nullptr);
    EXPECT_EQ(fw().opens.back().first, "/abs.bin");
    // The fake has no such file, so the firmware open fails.
    EXPECT_TRUE(fw().held.empty()) << "the stream record is freed when the open fails";
}

TEST_F(StreamTest, NullNameOrModeIsRefusedBeforeTheFirmware) {
    EXPECT_EQ(rt_fopen(nullptr, "rb"), nullptr);
    EXPECT_EQ(rt_fopen("x", nullptr), nullptr);
    // Both nulls are refused before any firmware open.
    EXPECT_TRUE(fw().opens.empty());
}

TEST_F(StreamTest, Com0IsTheSerialStream) {
    for (const char* mode : {"rb", "w", "anything", static_cast<const char*>(nullptr)}) {
        RtFile* serial = rt_fopen("COM0", mode);
        EXPECT_EQ(serial, _serial);
        EXPECT_EQ(moved(rt_fwrite("hi", 1, 2, serial)), 0);
        EXPECT_EQ(rt_fclose(serial), 0);
    }
    // COM0 never reaches the firmware open or the heap, whatever the mode.
    EXPECT_TRUE(fw().opens.empty());
    EXPECT_TRUE(fw().heap.empty());
    // This lowercase name is resolved and opened as a file instead; with no such file it gives
    // null.
    EXPECT_NE(rt_fopen("com0", "rb"), _serial); // compared case-sensitively
}

TEST_F(StreamTest, ShortReadSetsEndAndSeekClearsIt) {
    addFile("A:\\GAME\\ten", "0123456789");
    RtFile* f = rt_fopen("ten", "rb");
    char buffer[16];
    // Four elements of 4 bytes ask for 16 of 10, so two whole elements, 8 bytes, move and the end
    // flag is set.
    EXPECT_EQ(moved(rt_fread(buffer, 4, 4, f)), 2);
    EXPECT_NE(rt_feof(f), 0);
    EXPECT_EQ(rt_fseek(f, 0, 0), 0);
    EXPECT_EQ(rt_feof(f), 0);
    EXPECT_EQ(moved(rt_fread(buffer, 1, 10, f)), 10);
    EXPECT_EQ(rt_feof(f), 0) << "a full read leaves the flag clear";
    // At the end, a read of nothing leaves the flag; a read of something sets it.
    EXPECT_EQ(moved(rt_fread(buffer, 1, 0, f)), 0);
    EXPECT_EQ(rt_feof(f), 0);
    EXPECT_EQ(moved(rt_fread(buffer, 1, 1, f)), 0);
    EXPECT_NE(rt_feof(f), 0);
    rt_clearerr(f);
    EXPECT_EQ(rt_feof(f), 0);
    rt_fclose(f);
}

TEST_F(StreamTest, SeekOnFiles) {
    addFile("A:\\GAME\\f", "abcdef");
    RtFile* f = rt_fopen("f", "rb");
    EXPECT_EQ(rt_fseek(f, 4, 0), 0);
    EXPECT_EQ(rt_ftell(f), 4);
    EXPECT_EQ(rt_fgetc(f), 'e');
    EXPECT_EQ(rt_fseek(f, -10, 0), -1);
    // Origin 2 counts from the end: 6 - 2 = 4, so 'e' again.
    EXPECT_EQ(rt_fseek(f, -2, 2), 0);
    EXPECT_EQ(rt_fgetc(f), 'e');
    char c;
    // Only 'f' remains at position 5, so the read falls short and sets the end flag.
    rt_fread(&c, 1, 5, f);
    ASSERT_NE(rt_feof(f), 0);
    rt_rewind(f);
    EXPECT_EQ(rt_feof(f), 0);
    EXPECT_EQ(rt_fgetc(f), 'a');
    rt_fclose(f);
}

// The firmware answers a failed transfer with a negative count; the caller
// must get a count it can add to a pointer, and the error indicator.
TEST_F(StreamTest, FirmwareErrorsGiveNoElementsAndTheErrorIndicator) {
    struct Case {
        const char* name;
        const char* mode;
        bool reading;
    };
    for (const Case& c : {Case{"fread", "rb", true}, Case{"fwrite", "rb+", false}}) {
        addFile("A:\\GAME\\f", "abc");
        RtFile* f = rt_fopen("f", c.mode);
        ASSERT_NE(f, nullptr) << c.name;
        // The stream's data field is the fake's OpenFile, so its error flag makes the next
        // transfer fail.
        static_cast<fake::OpenFile*>(f->data)->error = true;
        char buffer[4] = "xyz";
        size_t count = c.reading ? rt_fread(buffer, 1, 3, f) : rt_fwrite(buffer, 1, 3, f);
        EXPECT_EQ(count, 0u) << c.name;
        EXPECT_NE(rt_ferror(f), 0) << c.name;
        // A failed transfer sets the end flag as well as the error flag.
        EXPECT_NE(rt_feof(f), 0) << c.name;
        static_cast<fake::OpenFile*>(f->data)->error = false;
        rt_clearerr(f);
        EXPECT_EQ(rt_ferror(f), 0) << c.name << ": clearerr clears the indicator";
        rt_fclose(f);
    }
    RtFile* f = rt_fopen("f", "rb+");
    static_cast<fake::OpenFile*>(f->data)->error = true;
    EXPECT_EQ(rt_fputc('x', f), -1);
    static_cast<fake::OpenFile*>(f->data)->error = false;
    EXPECT_NE(rt_ferror(f), 0) << "fputc's failure is the stream's own";
    rt_fclose(f);
}

TEST_F(StreamTest, WritesGoToTheFirmware) {
    RtFile* f = rt_fopen("out.txt", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(moved(rt_fwrite("abc", 1, 3, f)), 3);
    EXPECT_EQ(rt_fputc('d', f), 'd');
    EXPECT_EQ(rt_fputs("ef", f), 0);
    // fprintf counts the characters written: 42-x is 4.
    EXPECT_EQ(rt_fprintf(f, "%d-%s", 42, "x"), 4);
    std::string longText(1000, 'z');
    // A 1000-character result is written whole.
    EXPECT_EQ(rt_fprintf(f, "%s", longText.c_str()), 1000);
    fw().flushResult = 5;
    // fflush returns the firmware's status, 5, and fclose below returns its -2.
    EXPECT_EQ(rt_fflush(f), 5) << "the firmware's status is passed on";
    fw().closeResult = -2;
    EXPECT_EQ(rt_fclose(f), -2);
    EXPECT_EQ(fileText("A:\\GAME\\out.txt"), "abcdef42-x" + longText);
}

TEST_F(StreamTest, FailedWritesSetEnd) {
    RtFile* f = rt_fopen("out", "wb");
    fw().failWrites = true;
    // With writes refused, fputc gives -1 and sets the end flag.
    EXPECT_EQ(rt_fputc('x', f), -1);
    EXPECT_NE(rt_feof(f), 0);
    rt_clearerr(f);
    EXPECT_EQ(moved(rt_fwrite("ab", 1, 2, f)), 0);
    EXPECT_NE(rt_feof(f), 0);
    EXPECT_EQ(rt_fputs("ab", f), -1);
    rt_fclose(f);
}

TEST_F(StreamTest, FputcRange) {
    char buffer[8] = {};
    RtFile* m = rt_fmemopen(buffer, sizeof buffer, "w");
    // Values below -128 or above 255 are refused. -128 is stored as 0x80 and returned as given,
    // not as 128.
    for (int c : {-129, 256, 300})
        EXPECT_EQ(rt_fputc(c, m), -1) << c;
    EXPECT_EQ(rt_fputc(65, m), 65);
    EXPECT_EQ(rt_fputc(-128, m), -128);
    EXPECT_EQ(rt_fputc(255, m), 255);
    EXPECT_EQ(buffer[0], 'A');
    EXPECT_EQ(static_cast<uint8_t>(buffer[1]), 0x80);
    EXPECT_EQ(static_cast<uint8_t>(buffer[2]), 0xFF);
    rt_fclose(m);
}

TEST_F(StreamTest, FgetsLimits) {
    addFile("A:\\GAME\\lines", "ab\ncd");
    RtFile* f = rt_fopen("lines", "rb");
    char s[8];
    std::memset(s, 'x', sizeof s);
    // With n = 0 fgets returns s without storing even a terminator; n = 1 stores only the
    // terminator, n = 2 one character.
    EXPECT_EQ(rt_fgets(s, 0, f), s);
    EXPECT_EQ(s[0], 'x') << "n = 0 stores nothing";
    EXPECT_EQ(rt_fgets(s, 1, f), s);
    EXPECT_STREQ(s, "");
    EXPECT_EQ(rt_fgets(s, 2, f), s);
    EXPECT_STREQ(s, "a");
    EXPECT_EQ(rt_fgets(s, 8, f), s);
    EXPECT_STREQ(s, "b\n") << "the newline ends the line and is kept";
    EXPECT_EQ(rt_fgets(s, 8, f), s);
    EXPECT_STREQ(s, "cd") << "the end of the file ends the last line";
    // At the end of the file fgets returns null; a negative n, a null buffer or a null stream does
    // too.
    EXPECT_EQ(rt_fgets(s, 8, f), nullptr);
    EXPECT_EQ(rt_fgets(s, -1, f), nullptr);
    EXPECT_EQ(rt_fgets(nullptr, 8, f), nullptr);
    EXPECT_EQ(rt_fgets(s, 8, nullptr), nullptr);
    rt_fclose(f);
}

TEST_F(StreamTest, StandardStreamsLeadNowhere) {
    char s[8] = "keep";
    for (RtFile* stream : standardStreams) {
        EXPECT_EQ(moved(rt_fread(s, 1, 4, stream)), 0);
        EXPECT_EQ(moved(rt_fwrite(s, 1, 4, stream)), 0);
        EXPECT_EQ(rt_fgetc(stream), -1);
        EXPECT_EQ(rt_fputc('a', stream), -1);
        EXPECT_EQ(rt_fputs("text", stream), -1);
        // An empty string succeeds: nothing needs writing.
        EXPECT_EQ(rt_fputs("", stream), 0);
        EXPECT_EQ(rt_fgets(s, 8, stream), nullptr);
        EXPECT_EQ(rt_fseek(stream, 0, 0), -1);
        EXPECT_EQ(rt_ftell(stream), -1);
        EXPECT_EQ(rt_feof(stream), 0);
        EXPECT_EQ(rt_ferror(stream), 0);
        EXPECT_EQ(rt_fflush(stream), 0);
        EXPECT_EQ(rt_fprintf(stream, "%d", 1), -1);
        rt_clearerr(stream);
        rt_rewind(stream);
        EXPECT_EQ(rt_fclose(stream), 0);
    }
    EXPECT_EQ(rt_puts("x"), -1);
    EXPECT_EQ(rt_getchar(), -1);
    EXPECT_EQ(rt_gets(s), nullptr);
    EXPECT_EQ(rt_fputs(nullptr, _stream_stdout), 0);
    EXPECT_EQ(rt_fputs("x", nullptr), -1);
    EXPECT_STREQ(s, "keep");
    EXPECT_EQ(_stream_reserved, 0u) << "nothing is read or written through them";
    EXPECT_TRUE(fw().heap.empty());
}

TEST_F(StreamTest, MemoryStreamReadsWholeElements) {
    uint8_t buffer[16];
    for (int i = 0; i < 16; ++i)
        buffer[i] = static_cast<uint8_t>(i);
    RtFile* m = rt_fmemopen(buffer, 16, "r");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(fw().held.size(), 2u) << "one block for both records, and its node";
    uint8_t out[16] = {};
    EXPECT_EQ(moved(rt_fread(out, 5, 2, m)), 2);
    EXPECT_EQ(rt_ftell(m), 10);
    // From 10, three 4-byte elements ask for 12 of the 6 bytes left. One fits (bytes 10 to 13), so
    // out[3] is 13 and the position is 14.
    EXPECT_EQ(moved(rt_fread(out, 4, 3, m)), 1);
    EXPECT_EQ(out[3], 13);
    EXPECT_NE(rt_feof(m), 0);
    EXPECT_EQ(rt_ftell(m), 14) << "only whole elements move";
    EXPECT_EQ(rt_ferror(m), 0);
    // Writing into an r stream sets the error flag.
    EXPECT_EQ(moved(rt_fwrite(out, 1, 1, m)), 0) << "a mode without w allows no writing";
    EXPECT_NE(rt_ferror(m), 0);
    rt_clearerr(m);
    EXPECT_EQ(rt_fputc('x', m), -1);
    EXPECT_NE(rt_ferror(m), 0);
    // An element size of 0 moves nothing.
    EXPECT_EQ(moved(rt_fread(out, 0, 3, m)), 0);
    rt_fclose(m);
}

TEST_F(StreamTest, MemoryStreamPositions) {
    uint8_t buffer[16] = {};
    RtFile* m = rt_fmemopen(buffer, 16, "rw");
    // Seeking exactly to the end, 16, is allowed; 17 is not.
    EXPECT_EQ(rt_fseek(m, 16, 0), 0);
    uint8_t out;
    EXPECT_EQ(moved(rt_fread(&out, 1, 1, m)), 0);
    EXPECT_NE(rt_feof(m), 0);
    EXPECT_EQ(rt_fseek(m, 17, 0), -1);
    EXPECT_NE(rt_feof(m), 0) << "a memory stream's seek leaves the flag";
    EXPECT_EQ(rt_fputc('x', m), -1) << "no room at the end";
    struct Seek {
        long offset;
        int origin;
        int result;
        long position;
    };
    // Starting from 16: -4 from the end gives 12, and +2 from the current gives 14. +3 would be 17
    // and -15 would be -1, both refused. Origin 3 and a negative start are refused too, each
    // leaving 14.
    for (Seek s : {Seek{-4, 2, 0, 12}, Seek{2, 1, 0, 14}, Seek{3, 1, -1, 14}, Seek{-15, 1, -1, 14},
                   Seek{0, 3, -1, 14}, Seek{-1, 0, -1, 14}}) {
        EXPECT_EQ(rt_fseek(m, s.offset, s.origin), s.result) << s.offset << "/" << s.origin;
        EXPECT_EQ(rt_ftell(m), s.position);
    }
    rt_rewind(m);
    EXPECT_EQ(rt_feof(m), 0);
    EXPECT_EQ(rt_ftell(m), 0);
    rt_fclose(m);
}

TEST_F(StreamTest, MemoryStreamWritesNeverGrow) {
    char buffer[6] = "zzzzz";
    RtFile* m = rt_fmemopen(buffer, 5, "w");
    // The 5-byte buffer takes ab, then only cd of cdef, so the position is 4 and the end flag set.
    EXPECT_EQ(moved(rt_fwrite("ab", 2, 1, m)), 1);
    EXPECT_EQ(moved(rt_fwrite("cdef", 2, 2, m)), 1) << "only the element that fits";
    EXPECT_NE(rt_feof(m), 0);
    EXPECT_STREQ(buffer, "abcdz") << "no terminating zero is written";
    // The end flag does not stop fprintf: q fills the last byte, and long, with no room left,
    // fails.
    EXPECT_EQ(rt_fprintf(m, "%s", "q"), 1);
    EXPECT_EQ(rt_fprintf(m, "%s", "long"), -1);
    rt_fclose(m);
}

TEST_F(StreamTest, FmemopenAppendStartsAtTheFirstZero) {
    struct Case {
        const char* mode;
        const char text[8];
        long position;
    };
    // Append modes start at the buffer's first zero byte: 3 for abc, and 7 for abcdefg, whose zero
    // is the eighth byte. w ignores the contents.
    for (const Case& c :
         {Case{"aw", "abc", 3}, Case{"a", "", 0}, Case{"w", "abc", 0}, Case{"a+", "abcdefg", 7}}) {
        char buffer[8];
        std::memcpy(buffer, c.text, 8);
        RtFile* m = rt_fmemopen(buffer, 8, c.mode);
        EXPECT_EQ(rt_ftell(m), c.position) << c.mode << " " << c.text;
        rt_fclose(m);
    }
    char full[4] = {'a', 'b', 'c', 'd'};
    RtFile* m = rt_fmemopen(full, 4, "aw");
    EXPECT_EQ(rt_ftell(m), 0) << "no zero byte: the position stays 0";
    rt_fclose(m);
}

TEST_F(StreamTest, FmemopenOwnBuffer) {
    RtFile* m = rt_fmemopen(nullptr, 32, "rw");
    ASSERT_NE(m, nullptr);
    // Record block and node, then the stream's own 32-byte buffer and its node.
    EXPECT_EQ(fw().held.size(), 4u);
    EXPECT_EQ(rt_fputs("hello", m), 0);
    rt_rewind(m);
    char s[8];
    EXPECT_STREQ(rt_fgets(s, 6, m), "hello");
    EXPECT_EQ(rt_fclose(m), 0);
    EXPECT_TRUE(fw().held.empty()) << "the stream frees the buffer it allocated";

    EXPECT_EQ(rt_fmemopen(nullptr, 8, nullptr), nullptr);
    // The third firmware malloc is the buffer; its failure must also give back the record block
    // and node.
    fw().failMallocAt = 3; // record block and node succeed, the buffer does not
    EXPECT_EQ(rt_fmemopen(nullptr, 8, "w"), nullptr);
    EXPECT_TRUE(fw().held.empty());
}

} // namespace
