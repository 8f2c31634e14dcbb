// Shared set-up of the drawing tests: the display's surfaces made as the
// display's set-up makes them (without a window), a fresh stage, and a tile
// sheet whose every picture square has a colour of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../test_game.h"
#include "display/display_device.h"
#include "display/tile_pictures.h"
#include "platform/surface.h"
#include "play/stage.h"

namespace {
Game& game = TestGame();
}  // namespace

namespace drawtest {

constexpr uint16_t kSheetKey = 0xF81F;  // the tile sheet's transparent colour

// The colour of the picture square whose top-left corner is (x, y).
inline uint16_t SquareColour(int32_t x, int32_t y) { return static_cast<uint16_t>(0x0100 + (x / 32) + (y / 32) * 20); }

// Surfaces as the display's set-up leaves them; stage and progress reset.
inline void MakeDisplaySurfaces() {
  DisplayDevice& d = gDisplayDevice;
  d.CreateSurfaces();
  d.solidColourCount = 0;
  game.stage = Stage();
  game.progress = Progress();
}

// Object squares get their colour only in the middle 16 x 16 (the rest is
// the key), so that a keyed object shows the ground around it; the other
// ground squares are solid.
inline bool IsObjectSquare(int32_t x, int32_t y) {
  for (int32_t code = 0; code <= 11; ++code) {
    int32_t ox, oy;
    ObjectPicture(code, &ox, &oy);
    if (ox == x && oy == y) return true;
  }
  return false;
}

inline void PaintSquare(Surface& s, int32_t x, int32_t y, uint16_t colour, int32_t inset) {
  for (int32_t j = 0; j < 32; ++j)
    for (int32_t i = 0; i < 32; ++i) {
      const bool inside = i >= inset && i < 32 - inset && j >= inset && j < 32 - inset;
      s.Row(y + j)[x + i] = inside ? colour : kSheetKey;
    }
}

inline void PaintTileSheet() {
  Surface& sheet = gDisplayDevice.pictureSheet;
  sheet.Fill(kSheetKey);
  for (int32_t y = 0; y < 480; y += 32)
    for (int32_t x = 0; x < 640; x += 32) {
      PaintSquare(sheet, x, y, SquareColour(x, y), IsObjectSquare(x, y) ? 8 : 0);
    }
  // Object 0, the empty picture, straddles two rows of squares.
  for (int32_t y = 400; y < 432; ++y)
    for (int32_t x = 0; x < 32; ++x) sheet.Row(y)[x] = kSheetKey;
  sheet.SetColorKey(kSheetKey);
  gDisplayDevice.viewSurface.SetColorKey(kSheetKey);
}

// The bounding box of the pixels of one colour (empty when none).
inline Rect BoundsOf(const Surface& s, uint16_t colour) {
  Rect r{s.Width(), s.Height(), 0, 0};
  for (int32_t y = 0; y < s.Height(); ++y)
    for (int32_t x = 0; x < s.Width(); ++x)
      if (s.Row(y)[x] == colour) {
        if (x < r.left) r.left = x;
        if (y < r.top) r.top = y;
        if (x + 1 > r.right) r.right = x + 1;
        if (y + 1 > r.bottom) r.bottom = y + 1;
      }
  if (r.right == 0) return Rect{};
  return r;
}

inline void ExpectRect(const Rect& actual, const Rect& expected) {
  EXPECT_EQ(actual.left, expected.left);
  EXPECT_EQ(actual.top, expected.top);
  EXPECT_EQ(actual.right, expected.right);
  EXPECT_EQ(actual.bottom, expected.bottom);
}

// 5-6-5 pixels to 8-bit RGB, for looking at a composed frame.
inline std::vector<uint8_t> ToRgb(const Surface& s) {
  std::vector<uint8_t> rgb(static_cast<size_t>(s.Width()) * s.Height() * 3);
  size_t k = 0;
  for (int32_t y = 0; y < s.Height(); ++y)
    for (int32_t x = 0; x < s.Width(); ++x) {
      const uint16_t p = s.Row(y)[x];
      rgb[k++] = static_cast<uint8_t>(((p >> 11) & 0x1F) * 255 / 31);
      rgb[k++] = static_cast<uint8_t>(((p >> 5) & 0x3F) * 255 / 63);
      rgb[k++] = static_cast<uint8_t>((p & 0x1F) * 255 / 31);
    }
  return rgb;
}

}  // namespace drawtest
