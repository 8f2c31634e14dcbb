// The stage view: the window composed from the ring in one to four pieces,
// which cells are redrawn, filled holes and pits, picture substitutions,
// departure cells and warp markers, sprite scaling, and a whole frame.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "../display/stage_view_fixture.h"
#include "../test_game.h"
#include "display/screen_ui.h"
#include "display/stage_view.h"
#include "display/text_renderer.h"
#include "platform/harness.h"

namespace {

using drawtest::BoundsOf;
using drawtest::ExpectRect;
using drawtest::SquareColour;

uint16_t GroundColour(int32_t code) {
  int32_t x, y;
  GroundPicture(code, &x, &y);
  return SquareColour(x, y);
}
uint16_t ObjectColour(int32_t code) {
  int32_t x, y;
  ObjectPicture(code, &x, &y);
  return SquareColour(x, y);
}

class StageView : public testing::Test {
 protected:
  void SetUp() override {
    drawtest::MakeDisplaySurfaces();
    drawtest::PaintTileSheet();
    game.stage.SetView(15, 15, 0, 0);
    game.stage.viewX = 0;
    game.stage.viewY = 0;
    game.stage.stageWidth = 64;
    game.stage.stageHeight = 64;
  }
  // Pixel (i, j) of the ring cell that holds stage cell (x, y).
  static uint16_t RingPixel(int32_t x, int32_t y, int32_t i, int32_t j) {
    return gDisplayDevice.viewSurface.PixelAt((x % 20) * 32 + i, (y % 17) * 32 + j);
  }
  static void SetCell(int32_t x, int32_t y, uint8_t ground, uint8_t object) {
    game.stage.groundTiles[CellIndex(x, y)] = ground;
    game.stage.objectTiles[CellIndex(x, y)] = object;
  }
};

uint16_t Pattern(int32_t x, int32_t y) { return static_cast<uint16_t>(x * 97 + y * 31 + 5); }

// With nothing to redraw the window shows the ring as it stands, cut where
// it wraps: every pixel comes from the right place.
TEST_F(StageView, ComposesTheWindowFromTheRing) {
  struct Case {
    const char* name;
    int32_t viewX, viewY, offsetX, offsetY;
  };
  const Case cases[] = {
      {"one piece", 0, 0, 0, 0},
      {"four pieces, sx 480 sy 320", 15, 10, 0, 0},
      {"wraps below only", 2, 10, 0, 0},
      {"wraps right only", 15, 1, 0, 0},
      {"scrolling left past ring column 0", 0, 0, -4, 0},
      {"scrolling with offsets", 3, 2, 12, -8},
      {"four pieces while scrolling", 19, 16, 31, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface& ring = gDisplayDevice.viewSurface;
    for (int32_t y = 0; y < 544; ++y)
      for (int32_t x = 0; x < 640; ++x) ring.Row(y)[x] = Pattern(x, y);
    game.stage.viewX = c.viewX;
    game.stage.viewY = c.viewY;
    std::memset(game.stage.groundTiles, 0, sizeof game.stage.groundTiles);
    std::memset(game.stage.drawnGround, 0, sizeof game.stage.drawnGround);
    gDisplayDevice.overlaySurface.Fill(0);
    gDisplayDevice.backBuffer.Fill(0x0001);
    DrawView(game.stage, c.offsetX, c.offsetY, false, nullptr, false);
    const int32_t sx = ((c.offsetX + 32 * c.viewX) % 640 + 640) % 640;
    const int32_t sy = ((c.offsetY + 32 * c.viewY) % 544 + 544) % 544;
    for (int32_t j = 0; j < 480; ++j)
      for (int32_t i = 0; i < 480; ++i)
        ASSERT_EQ(gDisplayDevice.backBuffer.PixelAt(i, j), Pattern((sx + i) % 640, (sy + j) % 544)) << i << "," << j;
    EXPECT_EQ(gDisplayDevice.backBuffer.PixelAt(480, 0), 0x0001) << "the panel strip is not touched";
  }
}

TEST_F(StageView, CellPicturesAndSubstitutions) {
  struct Case {
    const char* name;
    uint8_t ground, object;
    int32_t animPhase;
    uint16_t edge, centre;  // pixels (1, 1) and (16, 16) of the cell
  };
  const Case cases[] = {
      {"floor with a block", 0, 3, 0, GroundColour(0), ObjectColour(3)},
      {"block on a ground of 22..37 shows object 2", 30, 3, 0, GroundColour(30), ObjectColour(2)},
      {"object 11 on 37 shows object 2", 37, 11, 0, GroundColour(37), ObjectColour(2)},
      {"object 7 on 25 shows object 8", 25, 7, 0, GroundColour(25), ObjectColour(8)},
      {"object 7 on 38 keeps its own", 38, 7, 0, GroundColour(38), ObjectColour(7)},
      {"filled hole 95: hole with object 6 shrunk", 95, 0, 0, GroundColour(21), ObjectColour(6)},
      {"filled pit 104: pit phase 1 with object 2", 104, 0, 1, GroundColour(23), ObjectColour(2)},
      {"filled pit 109: with object 10", 109, 0, 0, GroundColour(22), ObjectColour(10)},
      {"unknown ground: the floor", 200, 0, 0, GroundColour(0), GroundColour(0)},
      {"unknown object: object 9's picture", 0, 40, 0, GroundColour(0), ObjectColour(9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game.stage.animPhase = c.animPhase;
    SetCell(4, 5, c.ground, c.object);
    DrawCell(game.stage, 4, 5, true);
    EXPECT_EQ(RingPixel(4, 5, 1, 1), c.edge);
    // Object pictures have their colour in 8..24; shrunk to 24 x 24 at
    // 4..28 that becomes 10..22, so pixel 9 tells the two apart.
    EXPECT_EQ(RingPixel(4, 5, 9, 9), c.ground >= 90 && c.ground != 200 ? c.edge : c.centre);
    EXPECT_EQ(RingPixel(4, 5, 16, 16), c.centre);
  }
}

TEST_F(StageView, RedrawsOnlyWhatChanged) {
  Surface& ring = gDisplayDevice.viewSurface;
  auto mark = [&](int32_t x, int32_t y) { ring.Row((y % 17) * 32 + 16)[(x % 20) * 32 + 16] = 0x0042; };
  SetCell(1, 1, 30, 0);
  SetCell(2, 1, 0, 3);
  DrawView(game.stage, 0, 0, true, nullptr, false);  // everything drawn once
  EXPECT_EQ(game.stage.drawnGround[CellIndex(1, 1)], 30) << "drawn copies follow the layers";
  EXPECT_EQ(game.stage.drawnObjects[CellIndex(2, 1)], 3);
  mark(1, 1);
  mark(2, 1);
  mark(3, 1);
  SetCell(3, 1, 30, 0);  // ground changed since drawn
  DrawView(game.stage, 0, 0, false, nullptr, false);
  EXPECT_EQ(RingPixel(1, 1, 16, 16), 0x0042) << "unchanged empty cell keeps its picture";
  EXPECT_EQ(RingPixel(2, 1, 16, 16), ObjectColour(3)) << "a cell with an object is drawn every time";
  EXPECT_EQ(RingPixel(3, 1, 16, 16), GroundColour(30)) << "changed ground is drawn";
  // An object removed while the ground stays keeps the old picture until a
  // forced redraw.
  SetCell(2, 1, 0, 0);
  DrawView(game.stage, 0, 0, false, nullptr, false);
  EXPECT_EQ(RingPixel(2, 1, 16, 16), ObjectColour(3));
  game.stage.MarkAllForRedraw();
  DrawView(game.stage, 0, 0, false, nullptr, false);
  EXPECT_EQ(RingPixel(2, 1, 16, 16), GroundColour(0));
}

TEST_F(StageView, DepartureCellsAndWarpMarkers) {
  // The marker has a smaller middle than the block, so both show.
  drawtest::PaintSquare(gDisplayDevice.pictureSheet, 480, 0, SquareColour(480, 0), 12);
  SetCell(6, 6, 0, 3);
  game.stage.warps[0] = Warp{6, 6, 9, 9, 0};
  game.stage.warpCount = 1;
  DrawView(game.stage, 0, 0, true, nullptr, false);
  EXPECT_EQ(RingPixel(6, 6, 9, 9), ObjectColour(3)) << "the block under the marker";
  EXPECT_EQ(RingPixel(6, 6, 16, 16), SquareColour(480, 0)) << "the warp marker";

  // The block leaves: its cell shows neither block nor marker.
  game.stage.movers[0].fromX = 6;
  game.stage.movers[0].fromY = 6;
  game.stage.movers[0].toX = 7;
  game.stage.movers[0].toY = 6;
  game.stage.moverCount = 1;
  DrawView(game.stage, 0, 0, false, nullptr, false);
  EXPECT_EQ(RingPixel(6, 6, 9, 9), GroundColour(0));
  EXPECT_EQ(RingPixel(6, 6, 16, 16), GroundColour(0));

  // Markers are drawn on every call, also over a cell that is not redrawn.
  game.stage.moverCount = 0;
  SetCell(6, 6, 0, 0);
  DrawView(game.stage, 0, 0, false, nullptr, false);
  gDisplayDevice.viewSurface.Row(6 * 32 + 16)[6 * 32 + 16] = 0x0042;
  gDisplayDevice.viewSurface.Row(6 * 32 + 2)[6 * 32 + 2] = 0x0042;
  DrawView(game.stage, 0, 0, false, nullptr, false);
  EXPECT_EQ(RingPixel(6, 6, 16, 16), SquareColour(480, 0));
  EXPECT_EQ(RingPixel(6, 6, 2, 2), 0x0042);
}

TEST_F(StageView, WarpExitsHaveAMarkerOfTheirOwn) {
  drawtest::PaintSquare(gDisplayDevice.pictureSheet, 608, 0, SquareColour(608, 0), 12);
  drawtest::PaintSquare(gDisplayDevice.pictureSheet, 480, 0, SquareColour(480, 0), 12);
  SetCell(9, 9, 0, 1);  // a block parked on the exit shows under its marker
  game.stage.warps[0] = Warp{6, 6, 9, 9, 0};
  game.stage.warps[1] = Warp{2, 2, 9, 9, 0};    // two warps to one exit
  game.stage.warps[2] = Warp{3, 3, 12, 12, 0};  // an entry that is also an exit
  game.stage.warps[3] = Warp{12, 12, 3, 3, 0};
  game.stage.warpCount = 4;
  DrawView(game.stage, 0, 0, true, nullptr, false);
  EXPECT_EQ(RingPixel(9, 9, 16, 16), SquareColour(608, 0)) << "the exit marker";
  EXPECT_EQ(RingPixel(9, 9, 9, 9), ObjectColour(1)) << "the block under it";
  EXPECT_EQ(RingPixel(12, 12, 16, 16), SquareColour(608, 0));
  EXPECT_EQ(RingPixel(12, 12, 4, 4), GroundColour(0)) << "the exit's ground shows round its marker";
  EXPECT_EQ(RingPixel(3, 3, 16, 16), SquareColour(608, 0)) << "the exit marker over the entry's";
  EXPECT_EQ(RingPixel(6, 6, 16, 16), SquareColour(480, 0)) << "entries keep theirs";
}

TEST_F(StageView, RingAroundTheWindowSkipsCellsOutsideTheGrid) {
  Surface& ring = gDisplayDevice.viewSurface;
  ring.Fill(0x0042);
  SetCell(15, 3, 30, 0);   // right of the window
  SetCell(4, 15, 30, 0);   // below it
  SetCell(15, 15, 30, 0);  // the corner
  DrawView(game.stage, 0, 0, false, nullptr, true);
  EXPECT_EQ(RingPixel(15, 3, 16, 16), GroundColour(30));
  EXPECT_EQ(RingPixel(4, 15, 16, 16), GroundColour(30));
  EXPECT_EQ(RingPixel(15, 15, 16, 16), GroundColour(30));
  EXPECT_EQ(ring.PixelAt(19 * 32 + 16, 3 * 32 + 16), 0x0042) << "column -1 is outside the grid";
  EXPECT_EQ(ring.PixelAt(3 * 32 + 16, 16 * 32 + 16), 0x0042) << "row -1 is outside the grid";
  EXPECT_EQ(ring.PixelAt(16 * 32 + 16, 3 * 32 + 16), 0x0042) << "only one cell beyond the window";
  // At the far edge of the grid.
  game.stage.viewX = 49;
  game.stage.viewY = 49;
  DrawView(game.stage, 0, 0, true, nullptr, true);
  SUCCEED();
}

TEST_F(StageView, SpriteScaling) {
  drawtest::PaintSquare(gDisplayDevice.pictureSheet, 256, 0, 0x7777, 0);  // object 3, solid
  game.stage.viewX = 10;
  game.stage.viewY = 10;
  game.stage.playerX = 30;  // off the window
  SetCell(14, 13, 0, 3);
  const int32_t bx = (14 - 10 + 1) * 32 + 5, by = (13 - 10 + 1) * 32 - 3;  // with the entry's offsets
  struct Case {
    const char* name;
    bool flyer;
    int32_t sink, insetX, insetY;
    Rect want;
  };
  const Case cases[] = {
      {"flyer sink 0: 64 square centred", true, 0, 0, 0, {bx - 16, by - 16, bx + 48, by + 48}},
      {"flyer sink 16: unscaled", true, 16, 0, 0, {bx, by, bx + 32, by + 32}},
      {"flyer sink 20: 24 square", true, 20, 0, 0, {bx + 4, by + 4, bx + 28, by + 28}},
      {"flyer sink 32: nothing", true, 32, 0, 0, {}},
      {"flyer has no warp case", true, 100, 4, -4, {}},
      {"mover sink 20", false, 20, 0, 0, {bx + 4, by + 4, bx + 28, by + 28}},
      {"mover warp: thin and tall", false, 100, 4, -4, {bx + 4, by - 4, bx + 28, by + 36}},
      {"mover warp: wide and flat", false, 100, -6, 10, {bx - 6, by + 10, bx + 38, by + 22}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game.stage.moverCount = 0;
    game.stage.flyerCount = 0;
    game.stage.warpInsetX = c.insetX;
    game.stage.warpInsetY = c.insetY;
    if (c.flyer) {
      Flyer& f = game.stage.flyers[game.stage.flyerCount++];
      f.fromX = 14;
      f.fromY = 13;
      f.offsetX = 5;
      f.offsetY = -3;
      f.sink = c.sink;
      f.carried = 3;
    } else {
      Mover& m = game.stage.movers[game.stage.moverCount++];
      m.fromX = 14;
      m.fromY = 13;
      m.offsetX = 5;
      m.offsetY = -3;
      m.sink = c.sink;
    }
    DrawSprites(game.stage, 0, 0);
    ExpectRect(BoundsOf(gDisplayDevice.overlaySurface, 0x7777), c.want);
  }
}

TEST_F(StageView, SpritesStackAndStayInTheMargin) {
  Surface& chars = gDisplayDevice.charSheet;
  chars.Fill(0x0020);
  drawtest::PaintSquare(chars, 64, 32, 0x5555, 0);  // frame 5
  chars.SetColorKey(0x0020);
  drawtest::PaintSquare(gDisplayDevice.pictureSheet, 256, 0, 0x7777, 0);  // object 3
  drawtest::PaintSquare(gDisplayDevice.pictureSheet, 288, 0, 0x6666, 0);  // object 4
  game.stage.viewX = 10;
  game.stage.viewY = 10;
  game.stage.playerX = 12;
  game.stage.playerY = 12;
  game.stage.playerFrame = 5;
  SetCell(12, 12, 0, 3);
  game.stage.movers[0].fromX = 12;
  game.stage.movers[0].fromY = 12;
  game.stage.moverCount = 1;
  game.stage.flyers[0].fromX = 12;
  game.stage.flyers[0].fromY = 12;
  game.stage.flyers[0].offsetX = 16;
  game.stage.flyers[0].carried = 4;
  game.stage.flyerCount = 1;
  DrawSprites(game.stage, 2, -2);
  // Character shifted by the step offsets, under the block, under the flyer.
  const Surface& overlay = gDisplayDevice.overlaySurface;
  EXPECT_EQ(overlay.PixelAt(100, 100), 0x7777) << "the block over the character";
  EXPECT_EQ(overlay.PixelAt(129, 95), 0x5555) << "the character beside the block";
  EXPECT_EQ(overlay.PixelAt(120, 100), 0x6666) << "the flyer over the block";
  ExpectRect(BoundsOf(overlay, 0x7777), Rect{96, 96, 112, 128});
  ExpectRect(BoundsOf(overlay, 0x6666), Rect{112, 96, 144, 128});
  game.stage.moverCount = 0;
  game.stage.flyerCount = 0;
  DrawSprites(game.stage, 2, -2);
  ExpectRect(BoundsOf(gDisplayDevice.overlaySurface, 0x5555), Rect{98, 94, 130, 126});
  // The margin cell is drawn, a cell beyond it is not.
  game.stage.playerX = 9;
  DrawSprites(game.stage, 0, 0);
  ExpectRect(BoundsOf(gDisplayDevice.overlaySurface, 0x5555), Rect{0, 96, 32, 128});
  game.stage.playerX = 8;
  DrawSprites(game.stage, 0, 0);
  EXPECT_EQ(BoundsOf(gDisplayDevice.overlaySurface, 0x5555).right, 0);
}

// Frame after frame only what is drawn now is on the overlay: the character
// walks, a block grows from a pit and shrinks away, scrolling moves
// everything; each overlay equals one drawn on a freshly cleared surface, also
// after something else has drawn on the overlay between two frames.
TEST_F(StageView, EachOverlayHoldsOnlyThisFramesSprites) {
  Surface& chars = gDisplayDevice.charSheet;
  chars.Fill(0x0020);
  drawtest::PaintSquare(chars, 0, 0, 0x5555, 0);
  chars.SetColorKey(0x0020);
  drawtest::PaintSquare(gDisplayDevice.pictureSheet, 256, 0, 0x7777, 0);  // object 3
  Surface& overlay = gDisplayDevice.overlaySurface;
  game.stage.viewX = 10;
  game.stage.viewY = 10;
  game.stage.playerY = 12;
  SetCell(14, 13, 0, 3);
  game.stage.movers[0] = Mover{};
  game.stage.movers[0].fromX = 14;
  game.stage.movers[0].fromY = 13;
  game.stage.moverCount = 1;
  // Read through a const view: looking must not count as drawing.
  auto pixels = [&view = std::as_const(overlay)] {
    std::vector<uint16_t> all;
    for (int32_t y = 0; y < view.Height(); ++y) all.insert(all.end(), view.Row(y), view.Row(y) + view.Width());
    return all;
  };
  for (int32_t frame = 0; frame < 24; ++frame) {
    game.stage.playerX = 10 + frame / 4;
    game.stage.movers[0].sink = frame < 12 ? frame * 3 : 100 - frame;
    const int32_t scroll = (frame % 5) * 8 - 16;
    if (frame == 17) overlay.Copy(300, 300, gDisplayDevice.pictureSheet, Rect{256, 0, 288, 32}, false);
    DrawSprites(game.stage, scroll, -scroll);
    const std::vector<uint16_t> kept = pixels();
    overlay.Fill(0x1234);  // whatever else drew there: the next draw starts clean
    DrawSprites(game.stage, scroll, -scroll);
    ASSERT_EQ(kept, pixels()) << "frame " << frame;
  }
}

// One frame of play as the play loop draws it, checked pixel by pixel where
// the answer is known, and saved for looking at.
TEST_F(StageView, ComposedFrameOfPlay) {
  ASSERT_EQ(OpenGameFont(), 1);
  Surface& chars = gDisplayDevice.charSheet;
  chars.Fill(drawtest::kSheetKey);
  drawtest::PaintSquare(chars, 0, 96, 0xFFE0, 6);  // frame 12: facing left
  chars.SetColorKey(drawtest::kSheetKey);
  gDisplayDevice.panelSurface.Fill(0x0010);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) SetCell(x, y, static_cast<uint8_t>((x + y) % 3 == 0 ? 30 : 0), 0);
  SetCell(5, 5, 0, 3);
  SetCell(6, 5, 95, 0);
  SetCell(7, 7, 0, 3);  // leaving toward (8, 7)
  game.stage.movers[0] = Mover{};
  game.stage.movers[0].fromX = 7;
  game.stage.movers[0].fromY = 7;
  game.stage.movers[0].toX = 8;
  game.stage.movers[0].toY = 7;
  game.stage.movers[0].offsetX = 10;
  game.stage.moverCount = 1;
  game.stage.viewX = 3;
  game.stage.viewY = 2;
  game.stage.playerX = 6;
  game.stage.playerY = 7;
  game.stage.playerFrame = 12;
  game.stage.MarkAllForRedraw();
  game.progress.currentStage = 12;
  game.progress.stepCount = 42;
  game.progress.timeCount = 3725;

  gScreenUi.DrawMiniMap(game.stage);
  DrawSprites(game.stage, 0, 0);
  DrawView(game.stage, 0, 0, false, nullptr, true);
  gScreenUi.DrawPanel(game.stage, game.progress, 1);
  const Surface& frame = gDisplayDevice.backBuffer;

  // Every window cell shows its ground in its corner.
  for (int32_t j = 0; j < 15; ++j)
    for (int32_t i = 0; i < 15; ++i) {
      const int32_t x = game.stage.viewX + i, y = game.stage.viewY + j;
      if (x == 6 && y == 5) continue;
      ASSERT_EQ(frame.PixelAt(i * 32 + 1, j * 32 + 1), GroundColour(game.stage.groundTiles[CellIndex(x, y)]))
          << x << "," << y;
    }
  EXPECT_EQ(frame.PixelAt(2 * 32 + 16, 3 * 32 + 16), ObjectColour(3)) << "the resting block";
  EXPECT_EQ(frame.PixelAt(3 * 32 + 1, 3 * 32 + 1), GroundColour(21)) << "the filled hole";
  EXPECT_EQ(frame.PixelAt(3 * 32 + 16, 3 * 32 + 16), ObjectColour(6));
  EXPECT_EQ(frame.PixelAt(4 * 32 + 12, 5 * 32 + 16), GroundColour(0)) << "the moving block left its cell";
  EXPECT_EQ(frame.PixelAt(4 * 32 + 10 + 16, 5 * 32 + 16), ObjectColour(3)) << "and is 10 pixels on";
  EXPECT_EQ(frame.PixelAt(3 * 32 + 16, 5 * 32 + 16), 0xFFE0) << "the character";
  EXPECT_EQ(frame.PixelAt(3 * 32 + 2, 5 * 32 + 2), GroundColour(0)) << "around the character";
  // Panel: mini-map scaled in, the marker at 6 * 140 / 64 = 13, 7 * 140 / 64 = 15.
  EXPECT_EQ(frame.PixelAt(500, 0), GroundColour(30));
  // The marker is the character cell (its colour at 6..26) sampled 2 x 2:
  // only its lower right pixel falls on the colour.
  EXPECT_EQ(frame.PixelAt(514, 16), 0xFFE0);
  EXPECT_NE(frame.PixelAt(513, 15), 0xFFE0);
  EXPECT_NE(frame.PixelAt(515, 16), 0xFFE0);
  EXPECT_EQ(frame.PixelAt(102, 166), 0xFFE0);
  EXPECT_EQ(frame.PixelAt(121, 185), 0xFFE0);
  EXPECT_NE(frame.PixelAt(101, 166), 0xFFE0);
  // Texts: the stage number's box at (592, 220), 48 x 16, over the panel colour.
  EXPECT_EQ(frame.PixelAt(591, 220), 0x0010);
  EXPECT_EQ(frame.PixelAt(640 - 1, 236), 0x0010);
  uint32_t lit = 0;
  for (int32_t y = 220; y < 236; ++y)
    for (int32_t x = 592; x < 640; ++x) lit += frame.PixelAt(x, y) == 0xFFFF;
  EXPECT_GT(lit, 20u);
  const auto rgb = drawtest::ToRgb(frame);
  WritePng(std::string(VATT_BINARY_DIR) + "/stage_view_frame.png", rgb.data(), 640, 480);
}

}  // namespace
