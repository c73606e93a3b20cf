#pragma once

#include "vandro/frontend/buttons.h"

namespace vandro::frontend {

// The window's left mouse button as the finger on the touch panel, from
// positions in panel pixels (the window's scale and letterbox taken out).
// A press outside the panel (the border of a full-screen window) touches
// nothing; a finger dragged off the panel stays on its edge until lifted.
class MouseFinger {
  public:
    void press(int x, int y);
    void move(int x, int y);
    void release() { touch_.pressed = false; }

    const TouchPoint& touch() const { return touch_; }

  private:
    TouchPoint touch_;
};

} // namespace vandro::frontend
