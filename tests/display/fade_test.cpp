#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "display/display_device.h"
#include "display/screen_effects.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace {

std::mutex rampMutex;
std::vector<int> redLevels;  // red level of every ramp set

void Observe(const uint16_t* ramp) {
  std::lock_guard<std::mutex> lock(rampMutex);
  redLevels.push_back(ramp[1]);  // entry 1 is 1 * level
}

class FadeRamps : public ::testing::Test {
 protected:
  void SetUp() override {
    ClockSetVirtual(true);
    gDisplayDevice.refreshValue = 6000;
    gDisplayDevice.framePeriod = 1000.0f / 60.0f + 0.1f;
    redLevels.clear();
    PlatformSetGammaObserver(Observe);
  }
  void TearDown() override {
    PlatformSetGammaObserver(nullptr);
    ClockSetVirtual(false);
  }
};

class FadeThreaded : public FadeRamps {};

}  // namespace

TEST_F(FadeRamps, FadeInAndOutLevels) {
  gDisplayDevice.Fade(0, 0xFFFFFF, 1, 4);
  ASSERT_EQ(redLevels.size(), 65u);
  for (int k = 0; k < 64; ++k) EXPECT_EQ(redLevels[k], k * 255 / 64) << k;
  EXPECT_EQ(redLevels[64], 255);
  EXPECT_EQ(redLevels[1], 3);
  EXPECT_EQ(redLevels[2], 7);

  redLevels.clear();
  gDisplayDevice.Fade(0xFFFFFF, 0, 1, 4);
  ASSERT_EQ(redLevels.size(), 65u);
  EXPECT_EQ(redLevels[0], 255);
  EXPECT_EQ(redLevels[1], 252);
  EXPECT_EQ(redLevels[2], 248);
  EXPECT_EQ(redLevels[63], 4);
  EXPECT_EQ(redLevels[64], 0);
}

TEST_F(FadeRamps, EqualEndsAndWholeSteps) {
  gDisplayDevice.Fade(0x808080, 0x808080, 1, 4);
  EXPECT_EQ(redLevels.size(), 1u);
  redLevels.clear();
  gDisplayDevice.Fade(0x808080, 0x808080, 0, 4);
  EXPECT_EQ(redLevels.size(), 65u);
  redLevels.clear();
  gDisplayDevice.Fade(0, 0xFFFFFF, 1, 256);
  EXPECT_EQ(redLevels, (std::vector<int>{0, 255}));
}

TEST_F(FadeRamps, SynchronousFadeTakesItsRefreshes) {
  gScreenEffects.WaitFrames(0, 1);
  const uint32_t before = PlatformTicks();
  gDisplayDevice.Fade(0, 0xFFFFFF, 1, 4);
  const uint32_t took = PlatformTicks() - before;
  EXPECT_GE(took, 64u * 16u);
  EXPECT_LE(took, 64u * 17u + 64u);  // a pumped message may add a millisecond each
}

TEST_F(FadeThreaded, FollowsTheVirtualClock) {
  // 64 sleeps of 16 ms: the thread is done exactly when the clock has moved
  // 1024 ms, however the threads are scheduled.
  const uint32_t start = PlatformTicks();
  gDisplayDevice.StartFade(0xFFFFFF, 0, 1, 4);
  PlatformWaitUntil(start + 64 * 16 - 1);
  EXPECT_EQ(gDisplayDevice.fadeDone.load(), 0);
  PlatformWaitUntil(start + 64 * 16);
  gDisplayDevice.JoinFade();
  EXPECT_EQ(gDisplayDevice.fadeDone.load(), 1);
  std::lock_guard<std::mutex> lock(rampMutex);
  ASSERT_EQ(redLevels.size(), 65u);
  EXPECT_EQ(redLevels.back(), 0);
}

TEST_F(FadeThreaded, JoiningARunningFadeUnderTheVirtualClockEnds) {
  // Quitting during a background fade joins the thread at once; the clock
  // must be moved for it, or the join would wait for ever.
  gDisplayDevice.StartFade(0, 0xFFFFFF, 1, 4);
  gDisplayDevice.JoinFade();
  EXPECT_EQ(gDisplayDevice.fadeDone.load(), 1);
  std::lock_guard<std::mutex> lock(rampMutex);
  EXPECT_EQ(redLevels.back(), 255);
}

TEST_F(FadeThreaded, JoinAfterACallerClearedFadeDoneEnds) {
  // The ending clears fadeDone itself before waiting; a finished thread must
  // still be joined at once.
  gDisplayDevice.StartFade(0, 0xFFFFFF, 1, 4);
  gDisplayDevice.JoinFade();
  gDisplayDevice.StartFade(0xFFFFFF, 0, 1, 4);
  PlatformWaitUntil(PlatformTicks() + 64 * 16 + 16);
  gDisplayDevice.fadeDone.store(0);
  gDisplayDevice.JoinFade();
  EXPECT_EQ(gDisplayDevice.fadeDone.load(), 0);
}

TEST_F(FadeThreaded, StoppingARunningFadeEndsItAtItsNextStep) {
  // A closing game does not wait a second for the fade: it ends at the step
  // it is in, with its final ramp and fadeDone set as usual.
  const uint32_t start = PlatformTicks();
  gDisplayDevice.StartFade(0xFFFFFF, 0, 1, 4);
  PlatformWaitUntil(start + 10 * 16);
  gDisplayDevice.StopFade();
  EXPECT_EQ(gDisplayDevice.fadeDone.load(), 1);
  EXPECT_LE(PlatformTicks() - start, 12u * 16u);
  {
    std::lock_guard<std::mutex> lock(rampMutex);
    EXPECT_LT(redLevels.size(), 15u);
    EXPECT_EQ(redLevels.back(), 0);
    redLevels.clear();
  }
  // The next fade runs all its steps again.
  gDisplayDevice.StartFade(0, 0xFFFFFF, 1, 4);
  gDisplayDevice.JoinFade();
  std::lock_guard<std::mutex> lock(rampMutex);
  EXPECT_EQ(redLevels.size(), 65u);
}
