// The information panel: full-width numbers and times, the marker on the
// mini-map, the time colours, changed-cell mini-map drawing, the cursor.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "../test_game.h"
#include "../test_play_services.h"
#include "app/game_hooks.h"
#include "display/screen_ui.h"
#include "display/stage_view.h"
#include "display/text_renderer.h"
#include "platform/platform_internal.h"
#include "play/play_services.h"
#include "play/play_stage.h"
#include "play/rule_effects.h"
#include "stage/stage_text.h"
#include "stage_view_fixture.h"

namespace {

using drawtest::BoundsOf;
using drawtest::ExpectRect;

// Full-width digits and spaces in Shift-JIS, from ASCII ones.
std::string Wide(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    if (c == ' ') out += "\x81\x40";
    if (c >= '0' && c <= '9') out += std::string("\x82") + static_cast<char>(0x4F + c - '0');
    if (c == ':') out += "\x81\x46";
    if (c == '.') out += "\x81\x44";
  }
  return out;
}

TEST(PanelFormat, FormatWide) {
  struct Case {
    int32_t value, width, zeroPad;
    const char* want;
  };
  const Case cases[] = {
      {5, 3, 0, "  5"}, {7, 2, 1, "07"}, {12, 3, 0, " 12"}, {0, 2, 1, "00"}, {123, 2, 0, "123"}, {999, 3, 1, "999"},
  };
  for (const Case& c : cases) EXPECT_EQ(ScreenUi::FormatWide(c.value, c.width, c.zeroPad), Wide(c.want)) << c.value;
}

TEST(PanelFormat, TimeText) {
  struct Case {
    uint32_t frames;
    const char* want;
  };
  const Case cases[] = {{3725, "01:02.08"}, {359999, "99:59.98"}, {3, "00:00.04"}, {0, "00:00.00"}, {59, "00:00.98"}};
  for (const Case& c : cases) EXPECT_EQ(ScreenUi::FormatTime(c.frames), Wide(c.want)) << c.frames;
}

class Panel : public testing::Test {
 protected:
  void SetUp() override {
    drawtest::MakeDisplaySurfaces();
    drawtest::PaintTileSheet();
    ASSERT_EQ(OpenGameFont(), 1);
    // Character cells: each of the 16 frames' squares its own colour.
    Surface& chars = gDisplayDevice.charSheet;
    chars.Fill(kCharKey);
    for (int32_t y = 0; y < 128; y += 32)
      for (int32_t x = 0; x < 96; x += 32) drawtest::PaintSquare(chars, x, y, CharColour(x, y), 0);
    chars.SetColorKey(kCharKey);
  }
  static constexpr uint16_t kCharKey = 0x0020;
  static uint16_t CharColour(int32_t x, int32_t y) { return static_cast<uint16_t>(0x4000 + x + y * 4); }
};

TEST_F(Panel, MarkerSizeAndPlaceOnTheMiniMap) {
  struct Case {
    int32_t width, height, x, y, frame;
    Rect want;
    uint16_t colour;
  };
  const Case cases[] = {
      {64, 64, 63, 63, 0, {637, 137, 639, 139}, CharColour(0, 0)},
      {20, 15, 3, 4, 5, {521, 37, 528, 46}, CharColour(64, 32)},
      {20, 15, 0, 0, 10, {500, 0, 507, 9}, CharColour(32, 64)},
  };
  for (const Case& c : cases) {
    game.stage.stageWidth = c.width;
    game.stage.stageHeight = c.height;
    game.stage.playerX = c.x;
    game.stage.playerY = c.y;
    game.stage.playerFrame = c.frame;
    gDisplayDevice.backBuffer.Fill(0);
    gScreenUi.DrawPanel(game.stage, game.progress, 0);
    ExpectRect(BoundsOf(gDisplayDevice.backBuffer, c.colour), c.want);
  }
  game.stage.stageWidth = 0;  // no stage: no marker, no division by zero
  gDisplayDevice.backBuffer.Fill(0);
  gScreenUi.DrawPanel(game.stage, game.progress, 0);
  EXPECT_EQ(BoundsOf(gDisplayDevice.backBuffer, CharColour(32, 64)).right, 0);
}

// Best time green when the current one is past it; current time green while
// below it; both white when equal.
TEST_F(Panel, TimeColours) {
  const uint16_t white = 0xFFFF, green = 0x07E0;
  struct Case {
    uint32_t time, best;
    uint16_t bestColour, currentColour;
  };
  const Case cases[] = {{100, 200, white, green}, {200, 200, white, white}, {300, 200, green, white}};
  game.progress.currentStage = 7;
  for (const Case& c : cases) {
    game.progress.timeCount = c.time;
    game.progress.bestTimes[7] = c.best;
    gScreenUi.DrawPanel(game.stage, game.progress, 1);
    auto coloursIn = [](int32_t top) {
      std::set<uint16_t> s;
      for (int32_t y = top; y < top + 16; ++y)
        for (int32_t x = 512; x < 512 + 128; ++x) s.insert(gDisplayDevice.backBuffer.PixelAt(x, y));
      return s;
    };
    EXPECT_EQ(coloursIn(340), (std::set<uint16_t>{0, c.bestColour})) << c.time;
    EXPECT_EQ(coloursIn(360), (std::set<uint16_t>{0, c.currentColour})) << c.time;
  }
}

TEST_F(Panel, TextsOnlyWithFull) {
  Surface& panel = gDisplayDevice.panelSurface;
  panel.Fill(0x0841);
  gScreenUi.DrawPanel(game.stage, game.progress, 0);
  EXPECT_EQ(BoundsOf(gDisplayDevice.backBuffer, 0xFFFF).right, 0);
  gScreenUi.DrawPanel(game.stage, game.progress, 1);
  // Each text's black box, at its place: "ＳＴＡＧＥ：" 96 wide at (500, 200).
  EXPECT_EQ(panel.PixelAt(499, 200), 0x0841);
  EXPECT_NE(panel.PixelAt(500, 200), 0x0841);
  EXPECT_NE(panel.PixelAt(595, 215), 0x0841);
  EXPECT_EQ(panel.PixelAt(596, 200), 0x0841);
  EXPECT_EQ(panel.PixelAt(500, 216), 0x0841);
  // Only the region (500, 0)-(640, 450) reaches the back buffer.
  gDisplayDevice.backBuffer.Fill(0x1111);
  gScreenUi.DrawPanel(game.stage, game.progress, 1);
  EXPECT_EQ(gDisplayDevice.backBuffer.PixelAt(499, 200), 0x1111);
  EXPECT_EQ(gDisplayDevice.backBuffer.PixelAt(600, 450), 0x1111);
  EXPECT_EQ(gDisplayDevice.backBuffer.PixelAt(600, 449), 0x0841);
}

TEST_F(Panel, MiniMapDrawsChangedCellsOnly) {
  game.stage.stageWidth = 3;
  game.stage.stageHeight = 2;
  game.stage.groundTiles[CellIndex(0, 0)] = 30;
  game.stage.groundTiles[CellIndex(1, 1)] = 104;  // a filled pit: the table's own picture
  game.stage.objectTiles[CellIndex(2, 0)] = 3;
  game.stage.MarkAllForRedraw();
  Surface& panel = gDisplayDevice.panelSurface;
  panel.Fill(0x0841);
  gScreenUi.DrawMiniMap(game.stage);
  auto colourOf = [](int32_t x, int32_t y, bool object) {
    int32_t px, py;
    if (object)
      ObjectPicture(game.stage.objectTiles[CellIndex(x, y)], &px, &py);
    else
      GroundPicture(game.stage.groundTiles[CellIndex(x, y)], &px, &py);
    return drawtest::SquareColour(px, py);
  };
  EXPECT_EQ(panel.PixelAt(0, 0), colourOf(0, 0, false));
  EXPECT_EQ(panel.PixelAt(5, 5), colourOf(1, 1, false));
  EXPECT_EQ(panel.PixelAt(8, 0), colourOf(2, 0, false));  // the object's edge is transparent
  EXPECT_EQ(panel.PixelAt(10, 2), colourOf(2, 0, true));
  EXPECT_EQ(panel.PixelAt(12, 0), 0x0841) << "outside the stage";
  // Scaled into the panel: 12 x 8 pixels onto 140 x 140.
  EXPECT_EQ(panel.PixelAt(500, 0), colourOf(0, 0, false));
  EXPECT_EQ(panel.PixelAt(639, 139), colourOf(2, 1, false));
  EXPECT_EQ(panel.PixelAt(639, 140), 0x0841);

  // Once the view has drawn, only a changed cell is drawn again.
  std::memcpy(game.stage.drawnGround, game.stage.groundTiles, sizeof game.stage.drawnGround);
  std::memcpy(game.stage.drawnObjects, game.stage.objectTiles, sizeof game.stage.drawnObjects);
  panel.Fill(0x0841);
  gScreenUi.DrawMiniMap(game.stage);
  EXPECT_EQ(panel.PixelAt(500, 0), 0x0841) << "nothing changed: no scaled copy";
  game.stage.objectTiles[CellIndex(2, 0)] = 0;
  gScreenUi.DrawMiniMap(game.stage);
  EXPECT_EQ(panel.PixelAt(0, 0), 0x0841);
  EXPECT_EQ(panel.PixelAt(10, 2), colourOf(2, 0, false));
  // A stage larger than the grid is drawn up to the grid's edge only.
  game.stage.stageWidth = 1000;
  game.stage.stageHeight = 1000;
  game.stage.MarkAllForRedraw();
  gScreenUi.DrawMiniMap(game.stage);
  EXPECT_EQ(panel.PixelAt(255, 255), colourOf(63, 63, false));
}

// Play through the real view and mini-map: one push to the right, then
// nothing held until no block moves.
int32_t pushReads = 0;
int32_t PushRightOnce(bool blocksMoving, int32_t* dx, int32_t* dy) {
  *dx = *dy = 0;
  if (!blocksMoving && pushReads > 1) return kDirectionStop;
  if (pushReads++ == 0) *dx = 1;
  return kDirectionHeld;
}

void DrawFrameOfPlay(const CharacterMotion& m) {
  DrawSprites(game.stage, m.stepPixelX, m.stepPixelY);
  DrawView(game.stage, m.scrollPixelX, m.scrollPixelY, false, &gDisplayDevice.backBuffer, true);
}

std::vector<uint16_t> PixelsOf(const Surface& s, const Rect& r) {
  std::vector<uint16_t> out;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) out.push_back(s.PixelAt(x, y));
  return out;
}

TEST_F(Panel, MiniMapFollowsABlockThroughAWarp) {
  // The goal lies outside the extent, so that the stage is not cleared and no
  // ground inside the mini-map animates.
  std::string error;
  ASSERT_EQ(CompileStageText("size 6 5\nwarp 3 1 3 3\nmap\n######..x\n#@$..#\n#....#\n#....#\n######\nend\n",
                             game.stage, &error),
            1)
      << error;
  game.stage.Reset();
  game.stage.SetView(15, 15, 0, 0);
  game.stage.PlaceCamera();
  game.stage.MarkAllForRedraw();
  CharacterMotion motion;
  TestPlayServices ps;
  ps.startSpeed = 4;
  ps.adaptSpeed = false;
  pushReads = 0;
  ps.readDirection = [](const Stage&, bool blocksMoving, int32_t* dx, int32_t* dy) {
    return PushRightOnce(blocksMoving, dx, dy);
  };
  ps.drawMiniMap = [](Stage&) { gScreenUi.DrawMiniMap(game.stage); };
  ps.drawPlayFrame = [](Stage&, const CharacterMotion& m) { DrawFrameOfPlay(m); };
  // The warp's frames as the game shows them (no waiting here).
  RuleEffects effects(RuleEffects::kSoundsAndFrames);
  ps.effects = &effects;
  ps.playEffects = [](Stage& shown, const RuleEffects& fx) { PlayRuleEffects(game.events, shown, fx); };
  ClockSetVirtual(true);
  const int32_t result = PlayStage(game.stage, motion, game.progress, ps);
  ClockSetVirtual(false);
  ASSERT_EQ(result, kPlayStopped);
  ASSERT_EQ(game.stage.objectTiles[CellIndex(3, 3)], 1) << "the block went through the warp";
  ASSERT_EQ(game.stage.objectTiles[CellIndex(2, 1)], 0);

  // The next frame of play draws the mini-map once more; then it must be the
  // one a full redraw (as after the pause menu) gives.
  gScreenUi.DrawMiniMap(game.stage);
  Surface& panel = gDisplayDevice.panelSurface;
  const Rect cells{0, 0, 6 * 4, 5 * 4}, map{500, 0, 640, 140};
  const std::vector<uint16_t> afterPlay = PixelsOf(panel, cells), shownAfterPlay = PixelsOf(panel, map);
  game.stage.MarkAllForRedraw();
  gScreenUi.DrawMiniMap(game.stage);
  EXPECT_EQ(afterPlay, PixelsOf(panel, cells));
  EXPECT_EQ(shownAfterPlay, PixelsOf(panel, map));
}

TEST_F(Panel, CursorCyclesAndIsNotDrawnOffScreen) {
  Surface& talk = gDisplayDevice.talkSheet;
  for (int32_t f = 0; f < 4; ++f)
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 48; x < 60; ++x) talk.Row(16 * f + y)[x] = static_cast<uint16_t>(0x2000 + f);
  gScreenUi.InitCursor();
  const int32_t want[] = {0, 1, 2, 3, 2, 1, 0, 1};
  for (int32_t k = 0; k < 8; ++k) {
    gScreenUi.DrawCursor(20, 30);
    EXPECT_EQ(gDisplayDevice.backBuffer.PixelAt(20, 30), 0x2000 + want[k]) << k;
    EXPECT_EQ(gDisplayDevice.backBuffer.PixelAt(31, 45), 0x2000 + want[k]) << k;
    EXPECT_EQ(gDisplayDevice.backBuffer.PixelAt(32, 30), 0) << k;
  }
  gDisplayDevice.backBuffer.Fill(0);
  gScreenUi.DrawCursor(-16, -16);
  gScreenUi.DrawCursor(630, 100);
  EXPECT_EQ(gScreenUi.cursorFrame, 4) << "the animation goes on";
  for (uint16_t f = 0; f < 4; ++f) EXPECT_EQ(BoundsOf(gDisplayDevice.backBuffer, 0x2000 + f).right, 0);
}

TEST_F(Panel, RestoresPanelBackgroundFromTalkSheet) {
  gDisplayDevice.talkSheet.Fill(0x3333);
  gDisplayDevice.panelSurface.Fill(0x0841);
  gScreenUi.RestorePanelBackground();
  ExpectRect(BoundsOf(gDisplayDevice.panelSurface, 0x3333), Rect{496, 0, 640, 480});
}

}  // namespace
