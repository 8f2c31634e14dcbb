// The two sequences that frame the game: the logo after start-up and the
// ending with its scrolling credits, both over the same drifting sprites.
#include "display/logo_and_ending.h"

#include <cstdlib>
#include <string>

#include "display/display_device.h"
#include "display/picture_sheets.h"
#include "display/screen_effects.h"
#include "display/surface_loader.h"
#include "display/text_renderer.h"
#include "platform/harness.h"
#include "platform/platform.h"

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

}  // namespace

void DrawEndingFrame(int32_t scroll) {
  DisplayDevice& d = gDisplayDevice;
  d.backBuffer.Copy(0, 0, d.pictureSheet, Rect{0, 0, kScreenWidth, kScreenHeight}, false);
  EndingRingCopies copies = EndingRingFor(scroll);
  d.backBuffer.Copy(0, copies.upperY, d.overlaySurface, copies.upper, true);
  d.backBuffer.Copy(0, copies.lowerY, d.overlaySurface, copies.lower, true);
  d.backBuffer.Copy(0, 16, d.pictureSheet, Rect{0, 16, kScreenWidth, 32}, false);
}

void BlendLettering(int32_t level) {
  SurfaceLoader blender;
  blender.Blend(gDisplayDevice.backBuffer, gDisplayDevice.viewSurface, 0, 220, 0, 100, 640, 140, level, 0, nullptr);
}

void ClearRingRows(int32_t y) {
  gDisplayDevice.overlaySurface.Copy(0, y, gDisplayDevice.overlaySurface, kEndingBlackStrip, false);
}

void KeepRingBackup() { gDisplayDevice.SaveBackup(2); }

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
  loader.LoadBitmap(gDisplayDevice.viewSurface, "logo.bmp.af", 0, 0, 0, 0);
  gDisplayDevice.viewSurface.SetColorKey(static_cast<uint16_t>(loader.cornerColour));
  // The backup of the surface just loaded, so that a display loss during the
  // logo or the ending brings the sprites back.
  gDisplayDevice.SaveBackup(1);
}

void ScreenEffects::DrawParticles() {
  Surface& target = gDisplayDevice.backBuffer;
  const Surface& sprites = gDisplayDevice.viewSurface;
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
