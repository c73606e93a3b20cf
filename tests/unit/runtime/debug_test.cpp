/*
 * Checks that debug_printf sends its formatted text, short or long, to the fake serial line and
 * returns its length. The standard streams and the serial stream must put nothing there.
 */
#include "fixture.h"

#include <string>

namespace {

using DebugTest = RuntimeTest;

TEST_F(DebugTest, DebugPrintfReachesTheSerialLineWhateverItsLength) {
    EXPECT_EQ(debug_printf("%s %d\n", "frame", 42), 9);
    EXPECT_EQ(fw().serial, "frame 42\n");
    const std::string longText(1000, 'q');
    EXPECT_EQ(debug_printf("%s!", longText.c_str()), 1001);
    EXPECT_EQ(fw().serial, "frame 42\n" + longText + "!");
    EXPECT_TRUE(fw().held.empty()) << "the long text's block is given back";
}

TEST_F(DebugTest, StandardStreamsStayOffTheSerialLine) {
    rt_fprintf(_stream_stderr, "error %d\n", 1);
    rt_fputs("out", _stream_stdout);
    rt_fputc('c', _serial);
    rt_fwrite("serial", 1, 6, _serial);
    rt_perror("perror");
    EXPECT_EQ(fw().serial, "") << "only a module with the console's writer prints";
}

} // namespace
