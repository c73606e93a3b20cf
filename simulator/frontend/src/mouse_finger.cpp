/*
 * Tracks a touch panel finger driven by the mouse, in panel pixels.
 */
#include "vandro/frontend/mouse_finger.h"

#include <algorithm>

namespace vandro::frontend {

void MouseFinger::press(int x, int y) {
    // A press outside the panel is ignored.
    if (x < 0 || y < 0 || x >= TouchPoint::kWidth || y >= TouchPoint::kHeight)
        return;
    touch_.pressed = true;
    touch_.x = static_cast<uint16_t>(x);
    touch_.y = static_cast<uint16_t>(y);
}

void MouseFinger::move(int x, int y) {
    if (!touch_.pressed)
        return;
    // While pressed, a drag past the edge pins the finger to the nearest edge pixel.
    touch_.x = static_cast<uint16_t>(std::clamp(x, 0, TouchPoint::kWidth - 1));
    touch_.y = static_cast<uint16_t>(std::clamp(y, 0, TouchPoint::kHeight - 1));
}

} // namespace vandro::frontend
