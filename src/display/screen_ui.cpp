#include "display/screen_ui.h"

#include <cstdio>

#include "display/display_device.h"
#include "display/text_renderer.h"
#include "display/tile_pictures.h"
#include "play/stage.h"

ScreenUi gScreenUi;

namespace {

// The full-width colon and period of a time (Shift-JIS).
const char kWideColon[] = "\x81\x46";   // ：
const char kWidePeriod[] = "\x81\x44";  // ．

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGreen = 0x00FF00;

constexpr int32_t kPanelLeft = 500;
constexpr int32_t kMapSide = 140;
constexpr int32_t kMiniCell = 4;
constexpr int32_t kCursorWidth = 12;
constexpr int32_t kCursorHeight = 16;

int32_t ClampedExtent(int32_t value) { return value < 0 ? 0 : (value > kGridSize ? kGridSize : value); }

}  // namespace

void ScreenUi::InitCursor() {
  cursorFrame = 0;
  static constexpr int32_t kSequence[6] = {0, 1, 2, 3, 2, 1};
  for (int32_t i = 0; i < 6; ++i) cursorSequence[i] = kSequence[i];
}

std::string ScreenUi::FormatWide(int32_t value, int32_t width, int32_t zeroPad) {
  if (width < 0) width = 0;
  if (width > 32) width = 32;
  char narrow[48];
  std::snprintf(narrow, sizeof narrow, zeroPad == 1 ? "%0*d" : "%*d", width, value);
  std::string wide;
  for (const char* p = narrow; *p; ++p) {
    if (*p == ' ') {
      wide += "\x81\x40";  // full-width space
    } else if (*p >= '0' && *p <= '9') {
      wide += '\x82';
      wide += static_cast<char>(0x4F + (*p - '0'));
    } else if (*p == '-') {
      wide += "\x81\x7C";  // full-width minus; the game itself never shows one
    }
  }
  return wide;
}

std::string ScreenUi::FormatTime(uint32_t frames) {
  // Hundredths from the sixtieths of a second: (frames mod 60) x 1.66666
  // truncated, done in integers (exact for 0..59).
  const int32_t hundredths = static_cast<int32_t>((frames % 60u) * 166666u / 100000u);
  return FormatWide(static_cast<int32_t>(frames / 3600u), 2, 1) + kWideColon +
         FormatWide(static_cast<int32_t>((frames / 60u) % 60u), 2, 1) + kWidePeriod + FormatWide(hundredths, 2, 1);
}

void ScreenUi::DrawPanel(const Stage& stage, const Progress& progress, int32_t full) {
  if (full == 1) {
    const int32_t stageNumber = progress.currentStage;
    const bool known = stageNumber >= 0 && stageNumber < kMaxStages;
    const uint32_t bestSteps = known ? progress.bestSteps[stageNumber] : 99999u;
    const uint32_t bestTime = known ? progress.bestTimes[stageNumber] : 359999u;
    char line[64];
    DrawText(GameText("panel.stage"), 500, 200, kWhite);
    DrawText(FormatWide(stageNumber, 3, 0), 592, 220, kWhite);
    DrawText(GameTextFormat("panel.steps", {bestSteps}), 500, 260, kWhite);
    std::snprintf(line, sizeof line, "%5d", static_cast<int>(progress.stepCount));
    DrawText(line, 596, 280, kWhite);
    DrawText(GameText("panel.time"), 500, 320, kWhite);
    DrawText(FormatTime(bestTime), 512, 340, progress.timeCount > bestTime ? kGreen : kWhite);
    DrawText(FormatTime(progress.timeCount), 512, 360, progress.timeCount < bestTime ? kGreen : kWhite);
  }
  gDisplayDevice.backBuffer.Copy(kPanelLeft, 0, gDisplayDevice.panelSurface, Rect{kPanelLeft, 0, 640, 450}, false);

  if (stage.stageWidth <= 0 || stage.stageHeight <= 0) return;
  int32_t fx, fy;
  CharacterPicture(stage.playerFrame, &fx, &fy);
  const int32_t left = stage.playerX * kMapSide / stage.stageWidth + kPanelLeft;
  const int32_t top = stage.playerY * kMapSide / stage.stageHeight;
  const Rect marker{left, top, left + kMapSide / stage.stageWidth, top + kMapSide / stage.stageHeight};
  gDisplayDevice.backBuffer.ScaledCopy(marker, gDisplayDevice.charSheet, Rect{fx, fy, fx + 32, fy + 32}, true);
}

void ScreenUi::DrawMiniMap(const Stage& stage) {
  if (stage.stageWidth <= 0) return;
  const int32_t width = ClampedExtent(stage.stageWidth);
  const int32_t height = ClampedExtent(stage.stageHeight);
  Surface& panel = gDisplayDevice.panelSurface;
  const Surface& sheet = gDisplayDevice.pictureSheet;
  bool changed = false;
  for (int32_t x = 0; x < width; ++x) {
    for (int32_t y = 0; y < height; ++y) {
      const int32_t i = CellIndex(x, y);
      if (stage.groundTiles[i] == stage.drawnGround[i] && stage.objectTiles[i] == stage.drawnObjects[i]) continue;
      const Rect cell{x * kMiniCell, y * kMiniCell, x * kMiniCell + kMiniCell, y * kMiniCell + kMiniCell};
      int32_t px, py;
      GroundPicture(stage.groundTiles[i], &px, &py);
      panel.ScaledCopy(cell, sheet, Rect{px, py, px + 32, py + 32}, false);
      ObjectPicture(stage.objectTiles[i], &px, &py);
      panel.ScaledCopy(cell, sheet, Rect{px, py, px + 32, py + 32}, true);
      changed = true;
    }
  }
  if (changed)
    panel.ScaledCopy(Rect{kPanelLeft, 0, kPanelLeft + kMapSide, kMapSide}, panel,
                     Rect{0, 0, width * kMiniCell, height * kMiniCell}, false);
}

void ScreenUi::DrawCursor(int32_t x, int32_t y) {
  if (cursorFrame < 0 || cursorFrame > 5) cursorFrame = 0;
  const int32_t f = cursorSequence[cursorFrame];
  gDisplayDevice.backBuffer.Copy(x, y, gDisplayDevice.talkSheet,
                                 Rect{48, kCursorHeight * f, 48 + kCursorWidth, kCursorHeight * f + kCursorHeight},
                                 true);
  cursorFrame = (cursorFrame + 1) % 6;
}

void ScreenUi::RestorePanelBackground() {
  gDisplayDevice.panelSurface.Copy(496, 0, gDisplayDevice.talkSheet, Rect{496, 0, 640, 480}, false);
}
