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

// The credits, in UTF-8; drawn in Shift-JIS. Kept out of the formatter, which
// aligns the comments by bytes rather than by columns.
// clang-format off
const char* const kCreditLinesUtf8[kCreditLineCount] = {
    "",                                   // 0
    "Thanks Playing",                     // 1
    "",                                   // 2
    "【企画・原案】",                     // 3
    "Tansywick 企画担当",                 // 4
    "",                                   // 5
    "【プログラム】",                     // 6
    "メインプログラム",                   // 7
    "Tansywick プログラム担当",           // 8
    "",                                   // 9
    "ツールプログラム",                   // 10
    "Tansywick ツール担当",               // 11
    "",                                   // 12
    "サウンドプログラム",                 // 13
    "Tansywick サウンド担当",             // 14
    "",                                   // 15
    "【サウンド】",                       // 16
    "ミュージック",                       // 17
    "Tansywick 作曲担当",                 // 18
    "",                                   // 19
    "エフェクト",                         // 20
    "Tansywick 効果音担当",               // 21
    "",                                   // 22
    "【グラフィック】",                   // 23
    "キャラクタ",                         // 24
    "Tansywick キャラクタ担当",           // 25
    "Tansywick 彩色担当",                 // 26
    "",                                   // 27
    "マップパーツ",                       // 28
    "Tansywick マップ担当",               // 29
    "Tansywick 背景担当",                 // 30
    "",                                   // 31
    "ＣＧ",                               // 32
    "Tansywick ＣＧ担当",                 // 33
    "",                                   // 34
    "デジカメ画像提供",                   // 35
    "Tansywick 撮影担当",                 // 36
    "",                                   // 37
    "【面作成】",                         // 38
    "Tansywick 面作成担当",               // 39
    "",                                   // 40
    "デバッグ",                           // 41
    "Tansywick テスト担当",               // 42
    "Tansywick 検証担当",                 // 43
    "Tansywick 進行担当",                 // 44
    "Tansywick 品質担当",                 // 45
    "Tansywick 調整担当",                 // 46
    "Tansywick 確認担当",                 // 47
    "",                                   // 48
    "",                                   // 49
    "【監督】",                           // 50
    "Tansywick 監督",                     // 51
    "",                                   // 52
    "",                                   // 53
    "",                                   // 54
    "",                                   // 55
    "",                                   // 56
    "",                                   // 57
    "Thank You Playing...",               // 58
    "-- Tansywick Presents --",           // 59
    "Made by the Tansywick Team",         // 60
    "",                                   // 61
    "",                                   // 62
    "",                                   // 63
    "",                                   // 64
    "                                             Fin!?",  // 65: 45 spaces first
};
// clang-format on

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

}  // namespace

const std::string& CreditLine(int32_t k) {
  static std::string lines[kCreditLineCount];
  static bool converted = false;
  if (!converted) {
    for (int32_t i = 0; i < kCreditLineCount; ++i) lines[i] = Utf8ToSjis(kCreditLinesUtf8[i]);
    converted = true;
  }
  static const std::string empty;
  return k >= 0 && k < kCreditLineCount ? lines[k] : empty;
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
        if (std::rand() % 10 >= 5)
          particleX[i] = std::rand() % 640 - 15;
        else
          particleY[i] = std::rand() % 480 - 15;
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
    if (std::rand() % 50 > 30 && particleCount[layer] < kMaxLive) ++particleCount[layer];
  }
}

void ScreenEffects::PlayLogo() {
  DisplayDevice& d = displayDevice;
  HarnessTrace("logo");
  frameFraction = 0.0f;
  std::srand(PlatformTicks());
  LoadLogo();
  uint32_t frameStart = PlatformTicks();
  inputDevices.ReadKey(1);
  int32_t tick = 0, phase = 0, level = 0, finished = 0, fadeStarted = 0;
  d.effectSurface.Fill(0);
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
    for (int32_t i = 0; i < kEndingSlotRows; ++i) {
      if (i == 16) ClearRingRows(slot + 16);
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
