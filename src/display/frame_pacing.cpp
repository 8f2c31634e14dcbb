#include "display/frame_pacing.h"

#include "display/display_device.h"
#include "display/display_hooks.h"
#include "display/screen_effects.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

ScreenEffects screenEffects;

void PumpMessage() { PumpOneMessage(); }

int32_t PumpOneMessage() {
  PlatformEvent e;
  if (!PlatformPollEvent(&e)) {
    // Under the virtual clock a loop that only pumps must still see time pass.
    ClockAdvanceVirtual(1);
    return 0;
  }
  switch (e.type) {
    case kEventKeyDown: displayHooks.keyDown(e.key); break;
    case kEventFocusGained: displayHooks.activate(true); break;
    case kEventFocusLost: displayHooks.activate(false); break;
    case kEventQuit: displayHooks.close(); break;
    case kEventMouseMove:
    case kEventMouseDown:
    case kEventMouseUp:
    case kEventMouseWheel: displayHooks.mouse(e); break;
    default: break;
  }
  return 1;
}

uint32_t ElapsedSince(uint32_t& stamp, int32_t pump) {
  const uint32_t old = stamp;
  if (pump == 1) PumpMessage();
  stamp = PlatformTicks();
  const uint32_t elapsed = stamp - old;
  return elapsed == 0 ? 1 : elapsed;
}

uint32_t FrameTimeMs(uint32_t n) {
  float& fraction = screenEffects.frameFraction;
  // The product is formed in double precision: 30 refreshes of 16.766666 ms
  // must truncate to 502, which a single-precision product rounds up past.
  uint32_t w = static_cast<uint32_t>(static_cast<double>(n) * static_cast<double>(displayDevice.framePeriod));
  const float e = displayDevice.FramesToMs(static_cast<float>(n));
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

void PumpUntil(uint32_t stamp, uint32_t ms) {
  const uint32_t deadline = stamp + ms;
  for (;;) {
    PumpMessage();
    const uint32_t now = PlatformTicks();
    if (static_cast<int32_t>(now - deadline) >= 0) return;
    // Sleep in short slices so key presses are still handled promptly.
    const uint32_t left = deadline - now;
    PlatformWaitUntil(now + (left > 4 ? 4 : left));
  }
}

void ScreenEffects::WaitFrames(uint32_t frames, int32_t reset, int32_t pump) {
  if (reset == 1) {
    lastFrameTime = PlatformTicks();
    frameFraction = 0.0f;
  }
  const uint32_t w = FrameTimeMs(frames & 0xFFFFu);
  PlatformWaitUntil(lastFrameTime + w);
  lastFrameTime = PlatformTicks();
  if (pump == 1) PumpMessage();
}
