/*
 * Tests the volume functions of vandro_sound against the fake media. Each case sets the stored
 * volume directly, runs one operation, then checks the stored value and that exactly one value was
 * handed on. Values are kept within 0 to 30, and increases and decreases at either end still apply
 * the unchanged value.
 */
#include "fake_media.h"
#include "vandro_sound.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Read during static initialisation, before any test has touched the volume.
const int8_t volumeAtLoad = vandroSoundGetVolume();

// start and stored are int8_t, so -128 in SetLowestValue is the lowest value a caller can pass; it
// is clamped to 0.
struct VolumeCase {
    const char* name;
    int8_t start;
    std::function<void()> operation;
    int8_t stored;
};

TROMBLE_PRINT_CASE(VolumeCase)

const VolumeCase volumeCases[] = {
    {"IncreaseAtTopStillApplies", 30, vandroSoundVolumeIncrease, 30},
    {"DecreaseAtBottomStillApplies", 0, vandroSoundVolumeDecrease, 0},
    {"IncreaseFromZeroAppliesOne", 0, vandroSoundVolumeIncrease, 1},
    {"IncreaseReachesTop", 29, vandroSoundVolumeIncrease, 30},
    {"DecreaseReachesBottom", 1, vandroSoundVolumeDecrease, 0},
    {"SetBelowRangeClampsToZero", 12, [] { vandroSoundSetVolume(-5); }, 0},
    {"SetAboveRangeClampsToTop", 12, [] { vandroSoundSetVolume(100); }, 30},
    {"SetWithinRangeKeepsValue", 12, [] { vandroSoundSetVolume(17); }, 17},
    {"SetLowestValue", 12, [] { vandroSoundSetVolume(-128); }, 0},
};

class VolumeOperation : public testing::TestWithParam<VolumeCase> {};

TEST_P(VolumeOperation, StoresAndAppliesOnce) {
    // Each case has its own fake, so appliedVolumes holds only what this operation applied.
    fake::FakeMedia media;
    vandroSoundVolume = GetParam().start;
    GetParam().operation();
    EXPECT_EQ(vandroSoundGetVolume(), GetParam().stored);
    EXPECT_EQ(media.appliedVolumes, std::vector<int>{GetParam().stored});
}

INSTANTIATE_TEST_SUITE_P(Volume, VolumeOperation, testing::ValuesIn(volumeCases), CaseName());

TEST(Volume, IsZeroBeforeSoundOutputStarts) {
    EXPECT_EQ(volumeAtLoad, 0);
}

} // namespace
