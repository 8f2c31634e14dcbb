#include "display/frame_pacing.h"

#include "display/display_device.h"
#include "display/screen_effects.h"
#include "platform/platform.h"

ScreenEffects gScreenEffects;

uint32_t ElapsedSince(uint32_t& stamp) {
  const uint32_t old = stamp;
  stamp = PlatformTicks();
  const uint32_t elapsed = stamp - old;
  return elapsed == 0 ? 1 : elapsed;
}

uint32_t FrameTimeMs(uint32_t n) {
  float& fraction = gScreenEffects.frameFraction;
  // The product is formed in double precision: 30 refreshes of 16.766666 ms
  // must truncate to 502, which a single-precision product rounds up past.
  uint32_t w = static_cast<uint32_t>(static_cast<double>(n) * static_cast<double>(gDisplayDevice.framePeriod));
  const float e = gDisplayDevice.FramesToMs(static_cast<float>(n));
  fraction = (e + fraction) - static_cast<float>(w);
  if (fraction < 1.0f && fraction >= 0.9f) {
    w += 1;
    fraction = 0.0f;
  }
  if (fraction >= 1.0f) {
    fraction -= 1.0f;
    w += 1;
  }
  return w;
}

void ScreenEffects::WaitFrames(uint32_t frames, int32_t reset) {
  if (reset == 1) {
    lastFrameTime = PlatformTicks();
    frameFraction = 0.0f;
  }
  const uint32_t w = FrameTimeMs(frames & 0xFFFFu);
  PlatformWaitUntil(lastFrameTime + w);
  lastFrameTime = PlatformTicks();
}
