/*
 * Checks the menu rules by calling them directly, without running a menu loop or feeding input.
 * The title and pause rules read the shared game object, so their tests write records and settings
 * into it, ask about each item and let a guard put the old values back. The settings and stage
 * chooser steps and the records text take plain values and need no such guard. The last tests
 * build and show windows on the global display surfaces, which they create first and destroy
 * afterwards, and compare single pixels.
 */
#include <gtest/gtest.h>

#include <string>

#include "../test_game.h"
#include "display/display_device.h"
#include "display/screen_ui.h"
#include "game/game.h"
#include "menus/menu_common.h"
#include "platform/platform.h"
#include "play/stage.h"
#include "text/text_catalogue.h"

namespace {
Game& game = TestGame();
}  // namespace

namespace {

// Copies the touched parts of the shared game when declared and writes them back when the test's
// scope ends, also after a failed check. It has to be declared before the first change, or it
// would save the changed value. A test that alters another field of the game needs that field
// added both here and in the destructor.
struct SavedState {
  Progress progress = game.progress;
  int32_t suspended = game.suspendedStage;
  int32_t clear = game.settings.clear;
  int32_t custom = game.settings.map;
  int32_t movers = game.stage.moverCount;
  int32_t flyers = game.stage.flyerCount;
  ~SavedState() {
    game.progress = progress;
    game.suspendedStage = suspended;
    game.settings.clear = clear;
    game.settings.map = custom;
    game.stage.moverCount = movers;
    game.stage.flyerCount = flyers;
  }
};

// The game's texts are Shift-JIS while the expected literals here are UTF-8, so a text is
// converted before it is compared.
std::string Utf8(const std::string& sjis) { return SjisToUtf8(sjis); }

}  // namespace

TEST(MenuTitle, ItemAvailabilityAndCodes) {
  SavedState saved;
  struct Case {
    const char* name;
    int32_t reached, suspended, clear, custom;
    const char* drawnRed;   // one letter per item: 'r' dark red, '.' not
    const char* choosable;  // 'y' can be chosen, '.' ignores confirm
  };
  // Colour and choice are separate rules and disagree on purpose in some rows. With no stage
  // reached, items 1 and 2 look normal but ignore confirm; with only stage 1 reached they are dark
  // red and still work. In the last row the values 2 and 7 leave items 6 and 7 red although they
  // can be chosen. Each string needs one letter per title item, because the loop indexes it by
  // item number.
  const Case cases[] = {
      {"fresh records", 0, 0, 0, 0, "....r.rr..", "y..y.y..yy"},
      {"only stage 1 reached", 1, 0, 0, 0, ".rr.r.rr..", "yyyy.y..yy"},
      {"mid game with a suspended game", 12, 3, 0, 0, "......rr..", "yyyyyy..yy"},
      {"cleared, custom stage on", 50, 0, 1, 1, "....r.....", "yyyy.yyyyy"},
      {"settings values other than 0 and 1", 5, 0, 2, 7, "....r.rr..", "yyyy.yyyyy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game.progress.reachedStage = c.reached;
    game.suspendedStage = c.suspended;
    game.settings.clear = c.clear;
    game.settings.map = c.custom;
    for (int32_t item = 0; item < kTitleItems; ++item) {
      SCOPED_TRACE(item);
      EXPECT_EQ(TitleItemDrawnUnavailable(game, item), c.drawnRed[item] == 'r');
      EXPECT_EQ(TitleItemChoosable(game, item), c.choosable[item] == 'y');
    }
  }
  // The code a choice returns is not its position on the screen: items 6, 7 and 8 return 7, 8 and
  // 6, so the item that ends the game keeps code 6 although it stands ninth.
  const int32_t codes[kTitleItems] = {0, 1, 2, 3, 4, kTitleOpensSettings, 7, 8, 6, 9};
  for (int32_t item = 0; item < kTitleItems; ++item) EXPECT_EQ(TitleChoiceCode(item), codes[item]);
}

TEST(MenuTitle, LastStageItemShowsTheNumberOnlyBeyondStageOne) {
  SavedState saved;
  game.progress.maxStage = 30;
  game.progress.reachedStage = 1;
  EXPECT_EQ(Utf8(TitleItemText(game, 1)), "最後の面から始める");
  game.progress.reachedStage = 23;
  EXPECT_EQ(Utf8(TitleItemText(game, 1)), "最後の面から始める(23面)");
  game.progress.reachedStage = 40;  // a records file beyond the data set: the stage it starts
  EXPECT_EQ(Utf8(TitleItemText(game, 1)), "最後の面から始める(30面)");
  EXPECT_EQ(Utf8(TitleItemText(game, 8)), "終了");
  EXPECT_EQ(Utf8(TitleItemText(game, 9)), "ステージを作る");  // the new item comes last
  // Index 10 is one past the last item and gives an empty text.
  EXPECT_EQ(TitleItemText(game, 10), "");
}

TEST(MenuPause, ItemAvailability) {
  SavedState saved;
  struct Case {
    const char* name;
    int32_t current, reached, max, movers, flyers;
    const char* available;  // 'y' per item 0..6
  };
  // Item 2 needs a stage before the current one, so it is off on stage 1 and on custom stage 0.
  // Item 3 needs a later stage that is both reached and in the data set: at stage 50 of 50 it
  // stays off even with 60 reached. Item 4 is off on a custom stage and while any block slides or
  // flies.
  const Case cases[] = {
      {"stage 1", 1, 5, 50, 0, 0, "yy.yyyy"},
      {"custom stage", 0, 5, 50, 0, 0, "yy...yy"},
      {"highest reached stage", 5, 5, 50, 0, 0, "yyy.yyy"},
      {"last stage, later ones reached", 50, 60, 50, 0, 0, "yyy.yyy"},
      {"middle stage", 3, 5, 50, 0, 0, "yyyyyyy"},
      {"a block sliding", 3, 5, 50, 1, 0, "yyyy.yy"},
      {"a block flying", 3, 5, 50, 0, 2, "yyyy.yy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game.progress.currentStage = c.current;
    game.progress.reachedStage = c.reached;
    game.progress.maxStage = c.max;
    game.stage.moverCount = c.movers;
    game.stage.flyerCount = c.flyers;
    for (int32_t item = 0; item < kPauseItems; ++item) {
      SCOPED_TRACE(item);
      EXPECT_EQ(PauseItemAvailable(game, item), c.available[item] == 'y');
    }
  }
}

TEST(MenuSettings, LeftAndRightRules) {
  struct Case {
    const char* name;
    int32_t row, value, direction, sasamiMode, wavMissing;
    int32_t expect;
  };
  // Each row has its own limits. Row 1 moves by two and is then held within 2 to 16, so 15 + 2 =
  // 17 becomes 16 and 3 - 2 = 1 becomes 2. Rows 3 and 4 run the other way round: left gives 1 (on)
  // and right gives 0 (off). Row 5 moves only while the module is 3 (WAV), whereas row 6 moves in
  // any mode. The language limit comes from LanguageCount(), so the table still holds when a
  // language is added.
  const Case cases[] = {
      {"speed left at 0 stays", 0, 0, -1, 3, 0, 0},
      {"speed right at 4 stays", 0, 4, 1, 3, 0, 4},
      {"speed right", 0, 0, 1, 3, 0, 1},
      {"interval left at 2 stays", 1, 2, -1, 3, 0, 2},
      {"interval right at 16 stays", 1, 16, 1, 3, 0, 16},
      {"interval steps by two", 1, 10, 1, 3, 0, 12},
      {"odd interval cannot run past the scale", 1, 15, 1, 3, 0, 16},
      {"odd interval left", 1, 3, -1, 3, 0, 2},
      {"module left at GM stays", 2, -1, -1, -1, 0, -1},
      {"module right to WAV", 2, 2, 1, 2, 0, 3},
      {"module right at WAV stays", 2, 3, 1, 3, 0, 3},
      {"no WAV files: right stops at XG", 2, 2, 1, 2, 1, 2},
      {"music on", 3, 0, -1, 3, 0, 1},
      {"music off", 3, 1, 1, 3, 0, 0},
      {"effects on", 4, 0, -1, 3, 0, 1},
      {"effects off", 4, 1, 1, 3, 0, 0},
      {"music volume in WAV mode", 5, 4, 1, 3, 0, 5},
      {"music volume left at 1 stays", 5, 1, -1, 3, 0, 1},
      {"music volume locked outside WAV mode", 5, 4, 1, 2, 0, 4},
      {"effect volume right at 8 stays", 6, 8, 1, 0, 0, 8},
      {"effect volume left", 6, 8, -1, 0, 0, 7},
      {"palette right", kSettingsPaletteRow, 0, 1, 3, 0, 1},
      {"palette right at 1 stays", kSettingsPaletteRow, 1, 1, 3, 0, 1},
      {"palette left at 0 stays", kSettingsPaletteRow, 0, -1, 3, 0, 0},
      {"language right", kSettingsLanguageRow, 0, 1, 3, 0, 1},
      {"language left at the first stays", kSettingsLanguageRow, 0, -1, 3, 0, 0},
      {"language right at the last stays", kSettingsLanguageRow, LanguageCount() - 1, 1, 3, 0, LanguageCount() - 1},
      {"key bindings row", kSettingsKeysRow, 5, 1, 3, 0, 5},
      {"leave row", kSettingsLeaveRow, 5, 1, 3, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SettingsAdjust(c.row, c.value, c.direction, c.sasamiMode, c.wavMissing), c.expect);
  }
  // Listed in row order, and compared letter for letter, including the mixed upper and lower case.
  const char* names[] = {"scroll",  "sasamiinter", "sasamimode", "BGM",     "Effect",
                         "BGM_Vol", "Effect_Vol",  "Palette",    "Language"};
  for (int32_t row = 0; row < 9; ++row) EXPECT_STREQ(SettingsRowName(row), names[row]);
}

TEST(MenuStageSelect, StepsStayBetweenOneAndTheReachedStage) {
  struct Case {
    int32_t n;
    int32_t key;
    int32_t reached;
    int32_t expect;
  };
  // Up and down move by ten, left and right by one, and the keypad digits act like the arrows. The
  // result is then held in range: 27 + 10 = 37 becomes 30, and 5 - 10 becomes 1. With 0 stages
  // reached the lower limit wins and the answer is still 1. Any other key, such as space, leaves
  // the number alone.
  const Case cases[] = {
      {7, VK_DOWN, 30, 17},    {17, VK_NUMPAD2, 30, 27}, {27, VK_DOWN, 30, 30},  {5, VK_UP, 30, 1},
      {15, VK_NUMPAD8, 30, 5}, {1, VK_LEFT, 30, 1},      {30, VK_RIGHT, 30, 30}, {29, VK_NUMPAD6, 30, 30},
      {1, VK_DOWN, 1, 1},      {1, VK_RIGHT, 1, 1},      {1, VK_UP, 1, 1},       {1, VK_RIGHT, 0, 1},
      {4, VK_SPACE, 30, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StageSelectStep(c.n, c.key, c.reached), c.expect) << c.n << " key " << c.key;
  }
}

TEST(MenuStageInfo, EntryText) {
  struct Case {
    int32_t number;
    uint32_t time, steps;
    const char* expect;
  };
  // Time counts sixtieths of a second. 7261 is 2 minutes (7200), 1 second (60) and 1 tick, printed
  // as 02:01.01. The hundredths are cut, not rounded, and 30 ticks give .49 rather than .50, so a
  // tidier formula would fail here. 359999 is one tick short of 100 minutes, the most that two
  // minute digits can show.
  const Case cases[] = {
      {46, 359999, 99999, "046 99:59.98　　99999"},
      {1, 30, 12, "001 00:00.49　　00012"},
      {2, 59, 7, "002 00:00.98　　00007"},
      {123, 3600 + 61 * 60 + 1, 345, "123 02:01.01　　00345"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8(StageInfoEntry(c.number, c.time, c.steps)), c.expect);
}

TEST(MenuWindow, BuildTakesTheFramePiecesAndShowBlendsOnceAt130) {
  DisplayDevice& d = gDisplayDevice;
  d.talkSheet.Create(64, 112);
  // Each 16 x 16 cell of the style-1 grid (48 pixels down) in its own colour.
  for (int32_t py = 0; py < 3; ++py)
    for (int32_t px = 0; px < 3; ++px)
      for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) d.talkSheet.Row(48 + py * 16 + y)[px * 16 + x] = 0x100 + py * 3 + px;
  d.menuSurface.Create(640, 480);
  d.viewSurface.Create(640, 480);
  d.backBuffer.Create(640, 480);
  d.viewSurface.Fill(0x1234);

  // Four columns by three rows make a window of 64 x 48 pixels, drawn at the top left of the menu
  // surface.
  gScreenUi.BuildWindow(4, 3, 1);
  EXPECT_EQ(d.solidColourCount, 2);
  EXPECT_EQ(d.solidColours[0], 0xFFFFu);
  EXPECT_EQ(d.solidColours[1], 0xBEF7u);
  EXPECT_EQ(gScreenUi.windowAlpha, 130);
  struct Cell {
    int32_t column, row;
    uint16_t piece;  // 0x100 + grid row * 3 + grid column
  };
  // A window wider than the three-piece grid repeats the middle piece: columns 1 and 2 of the top
  // row both show 0x101, and only column 3 takes the right corner 0x102.
  const Cell cells[] = {{0, 0, 0x100}, {1, 0, 0x101}, {2, 0, 0x101}, {3, 0, 0x102}, {0, 1, 0x103},
                        {1, 1, 0x104}, {3, 1, 0x105}, {0, 2, 0x106}, {2, 2, 0x107}, {3, 2, 0x108}};
  for (const Cell& c : cells) EXPECT_EQ(d.menuSurface.PixelAt(16 * c.column + 5, 16 * c.row + 5), c.piece);
  EXPECT_EQ(d.menuSurface.PixelAt(64, 0), 0);  // outside the window stays black

  // Placed against the right and bottom edges it moves back by its size.
  gScreenUi.ShowWindow(600, 460, kTargetView);
  // The first showing on the view uses up the weight of 130 that BuildWindow set, which is why the
  // next one changes nothing.
  EXPECT_EQ(gScreenUi.windowAlpha, 0);
  // 600 + 64 and 460 + 48 would pass 640 and 480, so the corner lands at 536, 412. Column 530 is
  // just left of it and must keep the background.
  EXPECT_NE(d.viewSurface.PixelAt(536 + 5, 412 + 5), 0x1234);
  EXPECT_EQ(d.viewSurface.PixelAt(530, 412 + 5), 0x1234);
  // A second showing at weight 0 leaves the frame as it was.
  const uint16_t before = d.viewSurface.PixelAt(536 + 20, 412 + 20);
  gScreenUi.ShowWindow(600, 460, kTargetView);
  EXPECT_EQ(d.viewSurface.PixelAt(536 + 20, 412 + 20), before);
  gScreenUi.ShowWindow(0, 0, 7);  // no such target: nothing happens
  EXPECT_EQ(gScreenUi.windowAlpha, 0);
  // The back buffer takes the blend without using the window's first showing up.
  gScreenUi.BuildWindow(4, 3, 1);
  gScreenUi.ShowWindow(0, 0, kTargetBackBuffer);
  EXPECT_EQ(gScreenUi.windowAlpha, 130);

  d.talkSheet.Destroy();
  d.menuSurface.Destroy();
  d.viewSurface.Destroy();
  d.backBuffer.Destroy();
  d.solidColourCount = 0;
}

namespace {

// Window A (10 x 6 cells) with a white text pixel at (40, 40) and another at
// (150, 40), then window B (6 x 4) over it at (32, 32); the picture under both
// is flat. Returns the view's pixels at A's covered text, at a covered pixel
// without text, and at A's text outside B.
struct Stacked {
  // B covers x 32 to 127 and y 32 to 95. The samples are therefore (40, 40) and (44, 44) under B,
  // and (150, 40), which lies in A but right of B.
  uint16_t coveredText, coveredFrame, openText;
};

// Runs the same two windows with the stacking switch on or off, so that callers can compare the
// results pixel by pixel. With redrawnBetween the picture is painted again before B appears, which
// wipes A from the view.
Stacked ShowTwoWindows(bool stacked, bool redrawnBetween) {
  DisplayDevice& d = gDisplayDevice;
  d.talkSheet.Create(64, 112);
  d.talkSheet.Fill(0x4208);  // every frame piece alike: the blend is the same everywhere
  d.menuSurface.Create(640, 480);
  d.viewSurface.Create(640, 480);
  d.viewSurface.Fill(0x1234);
  gScreenUi.stackedWindows = stacked;
  gScreenUi.BuildWindow(10, 6, 1);
  // The text pixels go in after BuildWindow has drawn the frame and before ShowWindow copies the
  // window to the view; in any other order they would be lost.
  d.menuSurface.Row(40)[40] = 0xFFFF;
  d.menuSurface.Row(40)[150] = 0xFFFF;
  gScreenUi.ShowWindow(0, 0, kTargetView);
  if (redrawnBetween) d.viewSurface.Fill(0x1234);  // the screen drawn anew: A is gone
  gScreenUi.BuildWindow(6, 4, 1);
  gScreenUi.ShowWindow(32, 32, kTargetView);
  // The pixels are read before the surfaces are destroyed below.
  const Stacked s{d.viewSurface.PixelAt(40, 40), d.viewSurface.PixelAt(44, 44), d.viewSurface.PixelAt(150, 40)};
  // The switch is global, so it goes back to true for whatever test runs next.
  gScreenUi.stackedWindows = true;
  d.talkSheet.Destroy();
  d.menuSurface.Destroy();
  d.viewSurface.Destroy();
  d.solidColourCount = 0;
  return s;
}

}  // namespace

TEST(MenuWindow, AWindowOverAnotherHidesTheTextBeneathIt) {
  const Stacked on = ShowTwoWindows(true, false);
  const Stacked off = ShowTwoWindows(false, false);
  // Covered, A's text is not drawn beneath B: its frame and tint stay.
  EXPECT_EQ(on.coveredText, on.coveredFrame);
  // Stacking may take away only the text: where A has none, both settings must give the same
  // pixel.
  EXPECT_EQ(on.coveredFrame, off.coveredFrame);
  EXPECT_EQ(on.openText, 0xFFFF);
  // StackedWindows=0: both texts show, as of old.
  EXPECT_NE(off.coveredText, off.coveredFrame);
  EXPECT_EQ(off.openText, 0xFFFF);
  // A window over a picture that is no window (the screen was drawn anew
  // since A) is shown as it always was.
  const Stacked alone = ShowTwoWindows(true, true);
  // With A wiped there is nothing to hide, so the switch must make no difference. The text outside
  // B is not compared, since the repaint removed it in both runs.
  const Stacked aloneOld = ShowTwoWindows(false, true);
  EXPECT_EQ(alone.coveredText, aloneOld.coveredText);
  EXPECT_EQ(alone.coveredFrame, aloneOld.coveredFrame);
}
