// The two sequences that frame the game: the logo after start-up and the
// ending with its scrolling credits, both over the same drifting sprites.
#include "display/logo_and_ending.h"

#include <cstdlib>
#include <string>

#include "display/display_device.h"
#include "display/frame_pacing.h"
#include "display/picture_sheets.h"
#include "display/screen_effects.h"
#include "display/surface_loader.h"
#include "display/text_renderer.h"
#include "input/input_devices.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "sound/music_player.h"

namespace {

// Where each layer's sprite cells lie in the logo picture and how fast they
// drift (right and down, pixels per frame).
struct SpriteLayer {
  int32_t cellLeft;
  int32_t margin;
  int32_t speed;
};
constexpr SpriteLayer kSpriteLayers[ScreenEffects::kLayers] = {{0, 0, 6}, {17, 1, 4}, {34, 2, 2}};

constexpr int32_t kFree = -16;
constexpr uint32_t kFullBrightness = 0xFFFFFF;
constexpr uint32_t kEndingBrightness = 0xF6FFFF;  // the ending is shown with a little less red
constexpr uint32_t kWhiteText = 0xFFFFFF;

// The credits, line by line: the id of each line's text, none for a blank
// line.
const char* const kCreditLineIds[kCreditLineCount] = {
    nullptr,     "ending.01", nullptr,     "ending.03", "ending.04", nullptr,     "ending.06", "ending.07", "ending.08",
    nullptr,     "ending.10", "ending.11", nullptr,     "ending.13", "ending.14", nullptr,     "ending.16", "ending.17",
    "ending.18", nullptr,     "ending.20", "ending.21", nullptr,     "ending.23", "ending.24", "ending.25", "ending.26",
    nullptr,     "ending.28", "ending.29", "ending.30", nullptr,     "ending.32", "ending.33", nullptr,     "ending.35",
    "ending.36", nullptr,     "ending.38", "ending.39", nullptr,     "ending.41", "ending.42", "ending.43", "ending.44",
    "ending.45", "ending.46", "ending.47", nullptr,     nullptr,     "ending.50", "ending.51", nullptr,     nullptr,
    nullptr,     nullptr,     nullptr,     nullptr,     "ending.58", "ending.59", "ending.60", nullptr,     nullptr,
    nullptr,     nullptr,     "ending.65",
};

// Both ring copies and the background strip for a scroll position.
void DrawEndingFrame(int32_t scroll) {
  DisplayDevice& d = displayDevice;
  d.backBuffer.Copy(0, 0, d.pictureSheet, Rect{0, 0, kScreenWidth, kScreenHeight}, false);
  EndingRingCopies copies = EndingRingFor(scroll);
  d.backBuffer.Copy(0, copies.upperY, d.overlaySurface, copies.upper, true);
  d.backBuffer.Copy(0, copies.lowerY, d.overlaySurface, copies.lower, true);
  d.backBuffer.Copy(0, 16, d.pictureSheet, Rect{0, 16, kScreenWidth, 32}, false);
}

// The logo's lettering (rows 100..239 of the picture) mixed in at y 220.
void BlendLettering(int32_t level) {
  SurfaceLoader blender;
  blender.Blend(displayDevice.backBuffer, displayDevice.viewSurface, 0, 220, 0, 100, 640, 140, level, 0, nullptr);
}

void ClearRingRows(int32_t y) {
  displayDevice.overlaySurface.Copy(0, y, displayDevice.overlaySurface, kEndingBlackStrip, false);
}

// The ring is composed a line at a time and shown for many frames: its backup
// follows every change, so that the screen comes back after focus is lost or
// the display is lost with the lines already shown (the restore refills the
// overlay from this backup). A change comes every 16 frames.
void KeepRingBackup() { displayDevice.SaveBackup(2); }

}  // namespace

const std::string& CreditLine(int32_t k) {
  static const std::string empty;
  if (k < 0 || k >= kCreditLineCount || kCreditLineIds[k] == nullptr) return empty;
  return GameText(kCreditLineIds[k]);
}

int32_t CreditLineX(int32_t k) { return (80 - static_cast<int32_t>(CreditLine(k).size())) * 4; }

EndingRingCopies EndingRingFor(int32_t scroll) {
  EndingRingCopies c;
  // Ring rows scroll + 16 .. 415 from y 32 down; rows 0 .. scroll - 1 below them.
  c.upper = Rect{0, scroll + 16, kScreenWidth, kEndingRingRows};
  c.upperY = 32;
  c.lower = Rect{0, 0, kScreenWidth, scroll};
  c.lowerY = 432 - scroll;
  return c;
}

void ScreenEffects::LoadLogo() {
  for (int32_t layer = 0; layer < kLayers; ++layer) {
    particleCount[layer] = 0;
    for (int32_t i = layer * kLayerEntries; i < (layer + 1) * kLayerEntries; ++i) {
      particleX[i] = kFree;
      particleY[i] = kFree;
      particleFrame[i] = 0;
    }
  }
  SurfaceLoader loader;
  loader.LoadBitmap(displayDevice.viewSurface, "logo.bmp.af", 0, 0, 0, 0);
  displayDevice.viewSurface.SetColorKey(static_cast<uint16_t>(loader.cornerColour));
  // The backup of the surface just loaded, so that a display loss during the
  // logo or the ending brings the sprites back.
  displayDevice.SaveBackup(1);
}

void ScreenEffects::DrawParticles() {
  Surface& target = displayDevice.backBuffer;
  const Surface& sprites = displayDevice.viewSurface;
  for (int32_t layer = kLayers - 1; layer >= 0; --layer) {
    const SpriteLayer& l = kSpriteLayers[layer];
    const int32_t first = layer * kLayerEntries;
    for (int32_t i = first; i < first + particleCount[layer]; ++i) {
      particleFrame[i] ^= 1;
      if (particleX[i] == kFree || particleY[i] == kFree) {
        // A new sprite enters along the top or the left edge.
        particleX[i] = -15;
        particleY[i] = -15;
        if (spriteRandom.Next() % 10 >= 5)
          particleX[i] = spriteRandom.Next() % 640 - 15;
        else
          particleY[i] = spriteRandom.Next() % 480 - 15;
        continue;
      }
      const int32_t top = 16 * particleFrame[i];
      Rect src{l.cellLeft, top + l.margin, l.cellLeft + 16 - l.margin, top + 16 - l.margin};
      int32_t x = particleX[i], y = particleY[i];
      if (x < 0) {
        src.left -= x;
        x = 0;
      }
      if (y < 0) {
        src.top -= y;
        y = 0;
      }
      if (x > 624) src.right -= x - 624;
      if (y > 464) src.bottom -= y - 464;
      target.Copy(x, y, sprites, src, true);  // an emptied rectangle is refused
      particleX[i] += l.speed;
      particleY[i] += l.speed;
      if (particleX[i] > 640 || particleY[i] > 480) particleX[i] = kFree;
    }
    if (spriteRandom.Next() % 50 > 30 && particleCount[layer] < kMaxLive) ++particleCount[layer];
  }
}

void ScreenEffects::PlayLogo() {
  DisplayDevice& d = displayDevice;
  HarnessTrace("logo");
  frameFraction = 0.0f;
  spriteRandom.Seed(PlatformTicks());
  LoadLogo();
  uint32_t frameStart = PlatformTicks();
  inputDevices.ReadKey(1);
  int32_t tick = 0, phase = 0, level = 0, finished = 0, fadeStarted = 0;
  d.effectSurface.Fill(0);
  d.SaveBackup(3);  // the black background comes back after a restore too
  WaitFrames(2, 1, 1);
  // The sequence ends when its own fade does: a value left by an earlier
  // transition must not end it before it has begun.
  d.fadeDone.store(0);
  const Rect lettering{0, 100, kScreenWidth, 240};
  for (;;) {
    if (tick < 100) ++tick;
    d.backBuffer.Copy(0, 0, d.effectSurface, Rect{0, 0, kScreenWidth, kScreenHeight}, false);
    DrawParticles();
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
    if ((inputDevices.ReadKey(0) != 0 || finished == 1) && fadeStarted == 0) {
      fadeStarted = 1;
      inputDevices.ReadKey(1);
      d.StartFade(kFullBrightness, 0, 1, 4);
    }
    if (d.fadeDone.load() == 1) return;
    d.Present();
    PumpUntil(frameStart, w);
    PumpMessage();
    frameStart = PlatformTicks();
  }
}

void ScreenEffects::PlayEnding() {
  DisplayDevice& d = displayDevice;
  HarnessTrace("ending");
  d.backBuffer.Fill(0);
  d.Present();
  d.backBuffer.Fill(0);
  d.overlaySurface.Fill(0);
  inputDevices.ReadKey(1);

  // The closing pictures start in the ring and scroll away with it.
  LoadPicture("endmoji.bmp.af");
  d.overlaySurface.Copy(100, 150, d.pictureSheet, Rect{0, 400, 400, 480}, false);
  d.overlaySurface.Copy(0, 300, d.pictureSheet, Rect{0, 0, 640, 150}, false);
  KeepRingBackup();
  LoadPicture("end01.bmp.af3");
  d.backBuffer.Copy(0, 0, d.pictureSheet, Rect{0, 0, kScreenWidth, kScreenHeight}, false);
  musicPlayer.Play("end.mpw2.af3", 0);

  d.overlaySurface.SetColorKey(0);
  LoadLogo();
  WaitFrames(1, 1, 1);
  d.fadeDone.store(0);
  int32_t skipped = 0;
  auto checkSkip = [&] {
    if (inputDevices.CancelPressed(1) && skipped == 0) {
      skipped = 1;
      HarnessTrace("ending-skip");
      musicPlayer.Fade();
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
      DrawParticles();
      WaitFrames(2, 0, 1);
      d.Present();
      if (k == 0 && i == 0) {
        d.Fade(0, kEndingBrightness, 1, 4, 1);
        WaitFrames(30, 0, 1);
        WaitFrames(2, 1, 1);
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
    DrawParticles();
    WaitFrames(2, 0, 1);
    d.Present();
    checkSkip();
  }
  d.backBuffer.Fill(0);
  d.Present();
  d.backBuffer.Fill(0);
}
