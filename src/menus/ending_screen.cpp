// The ending: the credits scroll up through their ring over the drifting
// sprites, then "Fin!?" stays until the player cancels (which also cuts the
// credits short once the first lines are past).
#include "display/display_device.h"
#include "display/logo_and_ending.h"
#include "display/picture_sheets.h"
#include "display/screen_effects.h"
#include "display/text_renderer.h"
#include "game/event_loop.h"
#include "game/game.h"
#include "menus/menu_common.h"
#include "platform/harness.h"
#include "sound/music_player.h"

void PlayEnding(Game& game) {
  DisplayDevice& d = gDisplayDevice;
  ScreenEffects& fx = gScreenEffects;
  HarnessTrace("ending");
  d.backBuffer.Fill(0);
  game.events.Present();
  d.backBuffer.Fill(0);
  d.overlaySurface.Fill(0);
  game.events.ReadKey(1);

  // The closing pictures start in the ring and scroll away with it.
  LoadPicture("endmoji.bmp.af");
  d.overlaySurface.Copy(100, 150, d.pictureSheet, Rect{0, 400, 400, 480}, false);
  d.overlaySurface.Copy(0, 300, d.pictureSheet, Rect{0, 0, 640, 150}, false);
  KeepRingBackup();
  LoadPicture("end01.bmp.af3");
  d.backBuffer.Copy(0, 0, d.pictureSheet, Rect{0, 0, kScreenWidth, kScreenHeight}, false);
  game.events.PlayMusic("end.mpw2.af3", 0);

  d.overlaySurface.SetColorKey(0);
  fx.LoadLogo();
  game.events.WaitFrames(1, 1, 1);
  d.fadeDone.store(0);
  int32_t skipped = 0;
  auto checkSkip = [&] {
    if (game.events.CancelPressed(1) && skipped == 0) {
      skipped = 1;
      HarnessTrace("ending-skip");
      gMusicPlayer.Fade();
      d.StartFade(kEndingBrightness, 0, 1, 4);
    }
  };

  for (int32_t k = 0; k < kCreditLineCount; ++k) {
    const int32_t slot = kEndingSlotRows * (k % kEndingSlots);
    ClearRingRows(slot);
    if (skipped == 0) DrawTextBold(CreditLine(k), CreditLineX(k), slot, kWhiteText, 0);
    KeepRingBackup();
    for (int32_t i = 0; i < kEndingSlotRows; ++i) {
      if (i == 16) {
        ClearRingRows(slot + 16);
        KeepRingBackup();
      }
      DrawEndingFrame(slot + i);
      fx.DrawParticles();
      game.events.WaitFrames(2, 0, 1);
      game.events.Present();
      if (k == 0 && i == 0) {
        game.events.Fade(0, kEndingBrightness, 1, 4);
        game.events.WaitFrames(30, 0, 1);
        game.events.WaitFrames(2, 1, 1);
      }
      // No key counts during the first lines: a cancel pressed then waits in
      // the mailbox and skips once line 6 begins.
      if (k == 5) d.fadeDone.store(0);
      if (k > 5) {
        checkSkip();
        if (d.fadeDone.load() == 1) return;
      }
    }
  }
  // "Fin!?" stays on the screen until the player cancels.
  while (d.fadeDone.load() != 1) {
    DrawEndingFrame(kEndingSlotRows);
    fx.DrawParticles();
    game.events.WaitFrames(2, 0, 1);
    game.events.Present();
    checkSkip();
  }
  d.backBuffer.Fill(0);
  game.events.Present();
  d.backBuffer.Fill(0);
}
