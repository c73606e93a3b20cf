// The LCD, the keys and the touch panel. Draws three frames (pixel = frame
// << 16 | y << 8 | x low bits) and flushes each; then reads the keys, the quit
// request and the touch panel every 10 ticks for 100 ticks, printing each
// reading.
#include "firmware.h"

namespace {

void draw(u32* fb, u32 frame) {
    for (u32 y = 0; y < 240; ++y)
        for (u32 x = 0; x < 320; ++x)
            fb[y * 320 + x] = frame << 16 | (y & 0xFF) << 8 | (x & 0xFF);
}

} // namespace

extern "C" int AppMain(const u16*, void*) {
    u32* fb = LCDGetFB();
    check(fb != 0 && LCDGetFB() == fb, "the framebuffer stays where it is");
    for (u32 frame = 1; frame <= 3; ++frame) {
        draw(fb, frame);
        LCDFlushFB();
        printf("flushed %u at tick %u\n", frame, OSTimeGet());
    }
    for (int i = 0; i <= 10; ++i) {
        KEY_STATUS keys;
        kbd_get_status(&keys);
        const int quit = sys_judge_event(0);
        printf("keys %u %08x %08x %08x %d\n", OSTimeGet(), keys.status, keys.pressed, keys.released,
               quit < 0 ? 1 : 0);
        TP_POS touch;
        touch.reserved[1] = 0xEE;
        const int touched = Tp_Get_Pos(&touch);
        printf("touch %u %u,%u %u %d %u\n", OSTimeGet(), touch.x, touch.y, touch.pressed, touched,
               touch.reserved[1]);
        OSTimeDly(10);
    }
    return failures;
}
