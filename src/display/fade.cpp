// Screen transitions: the whole picture is brightened or darkened through the
// gamma ramp, so a fade works over whatever is being drawn.
#include <cstdint>

#include "display/display_device.h"
#include "display/screen_effects.h"
#include "platform/harness.h"
#include "platform/platform.h"

void FillGammaRamp(uint16_t* ramp768, int32_t red, int32_t green, int32_t blue) {
  for (int32_t i = 0; i < 256; ++i) {
    ramp768[i] = static_cast<uint16_t>(i * red);
    ramp768[256 + i] = static_cast<uint16_t>(i * green);
    ramp768[512 + i] = static_cast<uint16_t>(i * blue);
  }
}

FadeCourse::FadeCourse(uint32_t from, uint32_t to, int32_t waitFrames, int32_t step)
    : step_(step), waitFrames_(waitFrames) {
  auto channel = [](uint32_t colour, int shift) { return static_cast<int32_t>((colour >> shift) & 0xFF); };
  from_[0] = channel(from, 16), from_[1] = channel(from, 8), from_[2] = channel(from, 0);
  to_[0] = channel(to, 16), to_[1] = channel(to, 8), to_[2] = channel(to, 0);
  steps_ = (!(from == to && waitFrames != 0) && step > 0) ? 256 / step : 0;
}

void FadeCourse::ShowStep(int32_t k) const {
  int32_t level[3];
  for (int32_t c = 0; c < 3; ++c) level[c] = from_[c] + (to_[c] - from_[c]) * step_ * k / 256;
  uint16_t ramp[768];
  FillGammaRamp(ramp, level[0], level[1], level[2]);
  PlatformSetGammaRamp(ramp);
}

void FadeCourse::ShowEnd() const {
  uint16_t ramp[768];
  FillGammaRamp(ramp, to_[0], to_[1], to_[2]);
  PlatformSetGammaRamp(ramp);
}

uint32_t FadeCourse::SleepMs() const {
  // 16 ms for one refresh, 33 for two; a count that does not divide 60 (or
  // is out of range) still sleeps a whole number of milliseconds.
  const int32_t perSecond = waitFrames_ > 0 ? 60 / waitFrames_ : 0;
  return perSecond > 0 ? static_cast<uint32_t>(1000 / perSecond) : 1000u;
}

void DisplayDevice::Fade(uint32_t from, uint32_t to, int32_t waitFrames, int32_t step) {
  HarnessTrace("fade %u %u", from, to);
  const FadeCourse course(from, to, waitFrames, step);
  for (int32_t k = 0; k < course.Steps(); ++k) {
    course.ShowStep(k);
    gScreenEffects.WaitFrames(static_cast<uint32_t>(waitFrames), 0);
    PlatformReadEvents();
  }
  course.ShowEnd();
}

void DisplayDevice::JoinFade() {
  if (!fadeThread_.Joinable()) return;
  // Under the virtual clock the fade's sleeps end only as the main thread
  // moves the clock: move it until the thread has finished.
  while (fadeRunning_.load()) PlatformWaitUntil(PlatformTicks() + (PlatformClosing() ? 1 : 16));
  fadeThread_.Join();
}

void DisplayDevice::StopFade() {
  fadeStop_.store(true);
  JoinFade();
}

void DisplayDevice::StartFade(uint32_t from, uint32_t to, int32_t waitFrames, int32_t step) {
  // One transition at a time: a new one waits for the old thread to end.
  JoinFade();
  fadeDone.store(0);
  fadeStop_.store(false);
  HarnessTrace("fade %u %u", from, to);
  PlatformClockJoin();
  fadeRunning_.store(true);
  // The values go to the thread itself, so a later call cannot change a
  // running transition.
  const bool started = fadeThread_.Start([this, from, to, waitFrames, step] {
    const FadeCourse course(from, to, waitFrames, step);
    for (int32_t k = 0; k < course.Steps() && !fadeStop_.load(); ++k) {
      course.ShowStep(k);
      PlatformSleep(course.SleepMs());
    }
    course.ShowEnd();
    fadeDone.store(1);
    fadeRunning_.store(false);
    PlatformClockLeave();
  });
  if (!started) {
    // No thread: fade here, so that callers waiting for fadeDone still end.
    PlatformClockLeave();
    fadeRunning_.store(false);
    Fade(from, to, waitFrames, step);
    fadeDone.store(1);
  }
}
