// The logo after start-up: the lettering fades in and out over the drifting
// sprites; a key cuts it short.
#include "display/display_device.h"
#include "display/frame_pacing.h"
#include "display/logo_and_ending.h"
#include "display/screen_effects.h"
#include "game/event_loop.h"
#include "game/game.h"
#include "menus/menu_common.h"
#include "platform/harness.h"
#include "platform/platform.h"

void PlayLogo(Game& game) {
  DisplayDevice& d = gDisplayDevice;
  ScreenEffects& fx = gScreenEffects;
  HarnessTrace("logo");
  fx.frameFraction = 0.0f;
  fx.spriteRandom.Seed(PlatformTicks());
  fx.LoadLogo();
  uint32_t frameStart = PlatformTicks();
  game.events.ReadKey(1);
  int32_t tick = 0, phase = 0, level = 0, finished = 0, fadeStarted = 0;
  d.effectSurface.Fill(0);
  d.SaveBackup(3);  // the black background comes back after a restore too
  game.events.WaitFrames(2, 1, 1);
  // The sequence ends when its own fade does: a value left by an earlier
  // transition must not end it before it has begun.
  d.fadeDone.store(0);
  const Rect lettering{0, 100, kScreenWidth, 240};
  for (;;) {
    if (tick < 100) ++tick;
    d.backBuffer.Copy(0, 0, d.effectSurface, Rect{0, 0, kScreenWidth, kScreenHeight}, false);
    fx.DrawParticles();
    if (tick == 100) {
      if (phase == 0) {
        level += 2;
        if (level < 256)
          BlendLettering(level);
        else
          d.backBuffer.Copy(0, 220, d.viewSurface, lettering, true);
        if (level > 600) {
          phase = 1;
          level = 256;
        }
      } else if (phase == 1) {
        level -= 2;
        BlendLettering(level);
        if (level < 2) {
          phase = 5;
          level = 0;
        }
      } else if (phase == 5) {
        finished = 1;
      }
    }
    const uint32_t w = FrameTimeMs(2);
    if ((game.events.ReadKey(0) != 0 || finished == 1) && fadeStarted == 0) {
      fadeStarted = 1;
      game.events.ReadKey(1);
      d.StartFade(kFullBrightness, 0, 1, 4);
    }
    if (d.fadeDone.load() == 1) return;
    game.events.Present();
    game.events.PumpUntil(frameStart, w);
    game.events.Pump();
    frameStart = PlatformTicks();
  }
}
