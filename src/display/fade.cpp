// Screen transitions: the whole picture is brightened or darkened through the
// gamma ramp, so a fade works over whatever is being drawn.
#include <cstdint>
#include <system_error>
#include <thread>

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

void DisplayDevice::SetRamp(int32_t red, int32_t green, int32_t blue) {
  uint16_t ramp[768];
  FillGammaRamp(ramp, red, green, blue);
  PlatformSetGammaRamp(ramp);
}

void DisplayDevice::Fade(uint32_t from, uint32_t to, int32_t waitFrames, int32_t step, int32_t pumpMode) {
  if (pumpMode != 0) HarnessTrace("fade %u %u", from, to);
  auto channel = [](uint32_t colour, int shift) { return static_cast<int32_t>((colour >> shift) & 0xFF); };
  const int32_t fR = channel(from, 16), fG = channel(from, 8), fB = channel(from, 0);
  const int32_t tR = channel(to, 16), tG = channel(to, 8), tB = channel(to, 0);
  const int32_t dR = tR - fR, dG = tG - fG, dB = tB - fB;
  if (!(from == to && waitFrames != 0) && step > 0) {
    const int32_t n = 256 / step;
    int32_t accR = 0, accG = 0, accB = 0;
    for (int32_t k = 0; k < n; ++k) {
      if (pumpMode == 0 && fadeStop_.load()) break;
      SetRamp(fR + accR / 256, fG + accG / 256, fB + accB / 256);
      if (pumpMode != 0) {
        screenEffects.WaitFrames(static_cast<uint32_t>(waitFrames), 0, pumpMode);
      } else {
        // 16 ms for one refresh, 33 for two; a count that does not divide 60
        // (or is out of range) still sleeps a whole number of milliseconds.
        const int32_t perSecond = waitFrames > 0 ? 60 / waitFrames : 0;
        PlatformSleep(perSecond > 0 ? static_cast<uint32_t>(1000 / perSecond) : 1000u);
      }
      accR += dR * step;
      accG += dG * step;
      accB += dB * step;
    }
  }
  SetRamp(tR, tG, tB);
}

void DisplayDevice::JoinFade() {
  if (!fadeThread_.joinable()) return;
  // Under the virtual clock the fade's sleeps end only as the main thread
  // moves the clock: move it until the thread has finished.
  while (fadeRunning_.load()) PlatformWaitUntil(PlatformTicks() + (PlatformClosing() ? 1 : 16));
  fadeThread_.join();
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
  try {
    // The values go to the thread itself, so a later call cannot change a
    // running transition.
    fadeThread_ = std::thread([this, from, to, waitFrames, step] {
      Fade(from, to, waitFrames, step, 0);
      fadeDone.store(1);
      fadeRunning_.store(false);
      PlatformClockLeave();
    });
  } catch (const std::system_error&) {
    // No thread: fade here, so that callers waiting for fadeDone still end.
    PlatformClockLeave();
    fadeRunning_.store(false);
    Fade(from, to, waitFrames, step, 1);
    fadeDone.store(1);
  }
}
