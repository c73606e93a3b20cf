#include "vandro/frontend/mouse_finger.h"

#include <gtest/gtest.h>

using namespace vandro::frontend;

namespace {

struct Step {
    enum Kind { Press, Move, Release } kind;
    int x, y; // panel pixels, as the window's renderer gives them
    bool pressed;
    int atX, atY; // the finger's place while pressed
};

} // namespace

// The left button on the panel's picture is the finger; a press on the
// border of a full-screen window touches nothing; a drag off the picture
// keeps the finger on its edge until the button is let go.
TEST(MouseFinger, FollowsTheLeftButtonOnThePanel) {
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"press, drag, release",
         {{Step::Press, 10, 20, true, 10, 20},
          {Step::Move, 30, 40, true, 30, 40},
          {Step::Release, 0, 0, false, 0, 0},
          {Step::Move, 50, 50, false, 0, 0}}},
        {"the panel's corners",
         {{Step::Press, 0, 0, true, 0, 0},
          {Step::Move, 319, 239, true, 319, 239},
          {Step::Release, 0, 0, false, 0, 0}}},
        {"a press off the picture touches nothing",
         {{Step::Press, -1, 10, false, 0, 0},
          {Step::Press, 320, 10, false, 0, 0},
          {Step::Press, 10, 240, false, 0, 0},
          {Step::Move, 10, 10, false, 0, 0}}},
        {"a drag off the picture stays on its edge",
         {{Step::Press, 5, 5, true, 5, 5},
          {Step::Move, -40, 500, true, 0, 239},
          {Step::Move, 400, -3, true, 319, 0},
          {Step::Release, 0, 0, false, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MouseFinger finger;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            if (s.kind == Step::Press)
                finger.press(s.x, s.y);
            else if (s.kind == Step::Move)
                finger.move(s.x, s.y);
            else
                finger.release();
            EXPECT_EQ(finger.touch().pressed, s.pressed) << "step " << i;
            if (s.pressed) {
                EXPECT_EQ(finger.touch().x, s.atX) << "step " << i;
                EXPECT_EQ(finger.touch().y, s.atY) << "step " << i;
            }
        }
    }
}
