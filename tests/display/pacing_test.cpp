#include <gtest/gtest.h>

#include <vector>

#include "display/display_device.h"
#include "display/frame_pacing.h"
#include "display/screen_effects.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace {

class Pacing : public ::testing::Test {
 protected:
  void SetUp() override {
    ClockSetVirtual(true);
    gDisplayDevice.refreshValue = 6000;
    gDisplayDevice.framePeriod = 1000.0f / 60.0f + 0.1f;
    gScreenEffects.frameFraction = 0.0f;
  }
  void TearDown() override { ClockSetVirtual(false); }

  std::vector<uint32_t> Waits(uint32_t frames, int count) {
    std::vector<uint32_t> lengths;
    gScreenEffects.WaitFrames(0, 1);
    for (int i = 0; i < count; ++i) {
      const uint32_t before = PlatformTicks();
      gScreenEffects.WaitFrames(frames, 0);
      lengths.push_back(PlatformTicks() - before);
    }
    return lengths;
  }
};

}  // namespace

TEST_F(Pacing, OneAndTwoRefreshSequences) {
  gScreenEffects.frameFraction = 0.0f;
  EXPECT_EQ(Waits(1, 10), (std::vector<uint32_t>{16, 17, 17, 16, 17, 17, 16, 17, 17, 16}));
  EXPECT_EQ(Waits(2, 6), (std::vector<uint32_t>{33, 33, 34, 33, 33, 34}));
}

TEST_F(Pacing, TenOneRefreshWaitsLast166ms) {
  const uint32_t start = PlatformTicks();
  gScreenEffects.WaitFrames(1, 1);
  for (int i = 0; i < 9; ++i) gScreenEffects.WaitFrames(1, 0);
  EXPECT_EQ(PlatformTicks() - start, 166u);
}

TEST_F(Pacing, ThirtyRefreshesAndTheLowSixteenBits) {
  gScreenEffects.WaitFrames(0, 1);
  gScreenEffects.frameFraction = 0.0f;
  uint32_t before = PlatformTicks();
  gScreenEffects.WaitFrames(30, 0);
  EXPECT_EQ(PlatformTicks() - before, 502u);
  EXPECT_NEAR(gScreenEffects.frameFraction, -1.95f, 0.01f);

  gScreenEffects.frameFraction = 0.0f;
  before = PlatformTicks();
  gScreenEffects.WaitFrames(0x10002u, 0);  // only the low 16 bits count
  EXPECT_EQ(PlatformTicks() - before, 33u);
}

TEST_F(Pacing, LateWaitReturnsAtOnceAndRestartsTheMeasurement) {
  gScreenEffects.WaitFrames(0, 1);
  PlatformWaitUntil(PlatformTicks() + 40);
  const uint32_t before = PlatformTicks();
  gScreenEffects.WaitFrames(2, 0);
  EXPECT_EQ(PlatformTicks(), before);
  EXPECT_EQ(gScreenEffects.lastFrameTime, before);
}

TEST_F(Pacing, ElapsedSinceIsNeverZero) {
  uint32_t stamp = PlatformTicks();
  EXPECT_EQ(ElapsedSince(stamp), 1u);
  PlatformWaitUntil(PlatformTicks() + 7);
  EXPECT_EQ(ElapsedSince(stamp), 7u);
}

TEST_F(Pacing, EveryDisplayCountsSixtyRefreshesASecond) {
  // Game time is counted in refreshes of 1/60 s: a display that reports 75,
  // 120 or 144 Hz (or nothing useful) paces exactly as a 60 Hz one.
  for (uint32_t reported : {6000u, 7500u, 12000u, 14400u, 6u, 0u}) {
    PlatformFakeRefreshRate(reported);
    gDisplayDevice.InitRefreshTiming();
    EXPECT_EQ(gDisplayDevice.refreshValue, 6000u) << reported;
    EXPECT_NEAR(gDisplayDevice.framePeriod, 16.7666f, 0.001f) << reported;
    gScreenEffects.frameFraction = 0.0f;
    EXPECT_EQ(Waits(2, 6), (std::vector<uint32_t>{33, 33, 34, 33, 33, 34})) << reported;
    gScreenEffects.frameFraction = 0.0f;
    EXPECT_EQ(Waits(1, 6), (std::vector<uint32_t>{16, 17, 17, 16, 17, 17})) << reported;
  }
  PlatformFakeRefreshRate(0);
}
