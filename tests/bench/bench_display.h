// The display the drawing benchmarks draw on: SDL's dummy video driver, the
// game's surfaces and font, and picture sheets of some pattern (what is timed
// is the drawing, not the art).
#pragma once

#include <cstdint>
#include <cstdlib>

#include "display/display_device.h"
#include "display/text_renderer.h"
#include "platform/harness.h"
#include "platform/platform.h"

// OpenGameFont's result: 1 when the font opened.
inline int SetUpBenchDisplay() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  PlatformOptions options;
  options.window = true;
  PlatformInit(options);
  HarnessInit(HarnessOptions{});
  gDisplayDevice.Init();
  const int font = OpenGameFont();
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      gDisplayDevice.pictureSheet.Row(y)[x] = static_cast<uint16_t>(x * 97 + y * 31);
      gDisplayDevice.charSheet.Row(y)[x] = static_cast<uint16_t>(x * 13 + y * 71);
    }
  gDisplayDevice.pictureSheet.SetColorKey(0xF81F);
  gDisplayDevice.charSheet.SetColorKey(0xF81F);
  return font;
}
