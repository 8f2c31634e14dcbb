// Presenting one frame: the 5-6-5 picture converted through the gamma ramp
// and handed to the window (headless: converted and kept for screenshots).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/surface.h"

static void BM_PresentFrame(benchmark::State& state) {
  // A real window on SDL's dummy video driver, so the conversion and the
  // texture upload both run.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  PlatformOptions options;
  options.window = true;
  PlatformInit(options);
  HarnessInit(HarnessOptions{});
  Surface frame(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) frame.Row(y)[x] = static_cast<uint16_t>(x * 97 + y * 31);
  uint16_t ramp[768];
  int level = 0;
  for (auto _ : state) {
    // A fade changes the ramp every frame: the worst case.
    for (int i = 0; i < 256; ++i) ramp[i] = ramp[256 + i] = ramp[512 + i] = static_cast<uint16_t>(i * level);
    level = (level + 4) & 255;
    PlatformSetGammaRamp(ramp);
    benchmark::DoNotOptimize(PlatformPresent(frame));
  }
  PlatformQuit();
}
BENCHMARK(BM_PresentFrame)->Unit(benchmark::kMicrosecond);

static void BM_PresentFrameSteadyRamp(benchmark::State& state) {
  // A real window on SDL's dummy video driver, so the conversion and the
  // texture upload both run.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  PlatformOptions options;
  options.window = true;
  PlatformInit(options);
  HarnessInit(HarnessOptions{});
  Surface frame(640, 480);
  for (auto _ : state) benchmark::DoNotOptimize(PlatformPresent(frame));
  PlatformQuit();
}
BENCHMARK(BM_PresentFrameSteadyRamp)->Unit(benchmark::kMicrosecond);
