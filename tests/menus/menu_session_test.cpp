// Menu screens run for real, headless under the virtual clock, fed by a
// harness script; checked through the trace and the surfaces they draw.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../headless_display.h"
#include "../temp_folder.h"
#include "../test_game.h"
#include "app/collection_play.h"
#include "app/replay_watch.h"
#include "display/display_device.h"
#include "display/logo_and_ending.h"
#include "display/screen_ui.h"
#include "display/text_renderer.h"
#include "game/event_loop.h"
#include "game/game.h"
#include "game/game_hint.h"
#include "input/key_bindings.h"
#include "menus/menu_common.h"
#include "menus/stage_tips.h"
#include "menus/tile_guide.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "play/stage.h"
#include "play/tile_kinds.h"
#include "sound/music_player.h"
#include "sound/sound_device.h"
#include "text/text_catalogue.h"

namespace {
Game& game = TestGame();
}  // namespace

namespace {

const char* const kEffectNames[4] = {"ok.wav.af3", "cancel.wav.af3", "menuopen.wav.af3", "select.wav.af3"};

// Ends the test program if a menu never returns (a script that misses its
// mark would otherwise spin for ever).
class Watchdog {
 public:
  Watchdog()
      : thread_([this] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!cv_.wait_for(lock, std::chrono::seconds(60), [this] { return done_; })) {
            std::fprintf(stderr, "menu session did not end\n");
            std::abort();
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

struct Session {
  std::vector<std::string> trace;
  // Index of the first trace line at or after `from` starting with text, or -1.
  int Find(const std::string& text, int from = 0) const {
    for (int i = from; i < static_cast<int>(trace.size()); ++i)
      if (trace[i].rfind(text, 0) == 0) return i;
    return -1;
  }
  int Count(const std::string& text) const {
    int n = 0;
    for (const std::string& l : trace) n += l.rfind(text, 0) == 0 ? 1 : 0;
    return n;
  }
};

class MenuSession : public HeadlessDisplay {
 protected:
  void SetUp() override {
    HeadlessDisplay::SetUp();
    if (HasFatalFailure()) return;
    // A recognisable frame: every piece of the window grid in light blue.
    for (int32_t y = 48; y < 96; ++y)
      for (int32_t x = 0; x < 48; ++x) gDisplayDevice.talkSheet.Row(y)[x] = 0x041F;
    for (int32_t slot = 0; slot < 4; ++slot) gSoundDevice.slotNames[slot] = kEffectNames[slot];
    saved_ = game.progress;
    game.progress = Progress{};
    game.progress.reachedStage = 5;
    game.progress.maxStage = 50;
    game.suspendedStage = 0;
    game.settings.clear = 0;
    game.settings.map = 0;
    game.events.SetWaitingKey(0);
    game.settings.scroll = 0;
    game.settings.sasamiInter = 10;
    game.settings.sound.sasamiMode = 3;
    game.settings.sound.bgm = 1;
    game.settings.sound.effect = 1;
    game.settings.sound.bgmVol = 8;
    game.settings.sound.effectVol = 8;
    gMusicPlayer.wavMissing = 0;
    game.settings.sound.bgmMode = 2;
    game.stage.moverCount = 0;
    game.stage.flyerCount = 0;
  }

  void TearDown() override {
    for (int32_t slot = 0; slot < 4; ++slot) gSoundDevice.slotNames[slot].clear();
    game.progress = saved_;
    HeadlessDisplay::TearDown();
  }

  // Runs a screen with the script's input and collects the trace it printed.
  Session Run(const std::string& script, const std::function<void()>& screen) {
    // One name per process: ctest runs the sessions side by side.
    const std::string path =
        std::string(::testing::TempDir()) + "menu_session_script_" + std::to_string(::getpid()) + ".txt";
    {
      std::ofstream out(path);
      out << script;
    }
    HarnessOptions options;
    options.scriptPath = path;
    options.trace = true;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(HarnessInit(options), 1);
    {
      Watchdog watchdog;
      screen();
    }
    std::istringstream lines(::testing::internal::GetCapturedStdout());
    Session session;
    for (std::string l; std::getline(lines, l);) session.trace.push_back(l);
    std::remove(path.c_str());
    return session;
  }

  int32_t RunTitle(const std::string& script, Session* session) {
    int32_t choice = -99;
    *session = Run(script, [&] { choice = game.TitleMenu(); });
    return choice;
  }

  // Any pixel of the rectangle of backBuffer in the colour of white text.
  static bool WhiteTextIn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const uint16_t white = ColourToPixel(0xFFFFFF, gDisplayDevice.backBuffer.Layout());
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = left; x < right; ++x)
        if (gDisplayDevice.backBuffer.PixelAt(x, y) == white) return true;
    return false;
  }

  Progress saved_;
};

// Each `key` holds for one frame; two frames apart every press is read once.
// The first waits out the cursor's flight in (frame counts, not wait-for: a
// fresh script may only start once a previous one's last wait has run out).
std::string Keys(const std::vector<std::string>& names) {
  std::string s = "wait 20\n";
  for (const std::string& n : names) s += "key " + n + "\nwait 2\n";
  return s;
}

}  // namespace

TEST_F(MenuSession, TitleMenuWrapsBothWays) {
  Session s;
  // Up from the first item: "ステージを作る", the last; once more: "終了".
  EXPECT_EQ(RunTitle(Keys({"Up", "Up", "Return"}), &s), 6);
  EXPECT_GE(s.Find("title-choice 6"), 0);
  std::vector<std::string> ten(10, "Down");
  ten.push_back("Space");
  EXPECT_EQ(RunTitle(Keys(ten), &s), 0);  // ten downs come back to the first item
  EXPECT_EQ(s.Count("effect select.wav.af3"), 10);
  EXPECT_EQ(s.Count("effect ok.wav.af3"), 1);
}

TEST_F(MenuSession, UnavailableItemIgnoresConfirmSilentlyAndEscapeDoesNothing) {
  Session s;
  // Item 4 without a suspended game, then Escape, then back up to the first item.
  EXPECT_EQ(
      RunTitle(Keys({"Down", "Down", "Down", "Down", "Return", "Escape", "KP0", "Up", "Up", "Up", "Up", "Return"}), &s),
      0);
  EXPECT_EQ(s.Count("effect ok.wav.af3"), 1);
  EXPECT_EQ(s.Count("effect cancel.wav.af3"), 0);
  EXPECT_EQ(s.Count("title-choice"), 1);
}

TEST_F(MenuSession, OnlyStageOneReachedStillStartsTheLastStage) {
  game.progress.reachedStage = 1;
  Session s;
  EXPECT_EQ(RunTitle(Keys({"Down", "Return"}), &s), 1);
  if (!fontOpen_) return;
  // The item is drawn in dark red, also under the cursor; the window shows it
  // at (210 + 16, 150 + 40).
  const uint16_t red = ColourToPixel(0x00009E, gDisplayDevice.viewSurface.Layout());
  int redPixels = 0;
  for (int32_t y = 190; y < 206; ++y)
    for (int32_t x = 226; x < 420; ++x) redPixels += gDisplayDevice.viewSurface.PixelAt(x, y) == red ? 1 : 0;
  EXPECT_GT(redPixels, 20);
  // No number: the text ends after nine full-width characters (x 226 + 144).
  for (int32_t y = 190; y < 206; ++y)
    for (int32_t x = 226 + 146; x < 420; ++x) EXPECT_NE(gDisplayDevice.viewSurface.PixelAt(x, y), red) << x << "," << y;
}

TEST_F(MenuSession, DisplayLossRebuildsTheWindowsAndBlendsThemAgain) {
  struct Case {
    const char* name;
    std::function<void()> screen;
    std::string leave;                 // keys that end the screen afterwards
    std::vector<std::string> windows;  // windows blended fresh after the restore
  };
  const Case cases[] = {
      {"title menu", [] { game.TitleMenu(); }, "key Up\nwait 2\nkey Up\nwait 2\nkey Return\n", {"window 14 15 130"}},
      {"pause menu", [] { game.PauseMenu(); }, "key Escape\n", {"window 10 11 130"}},
      {"settings over the title",
       [] { game.SettingsScreen(kSettingsOverTitle); },
       "key Escape\n",
       {"window 14 15 130", "window 17 16 130"}},
      {"settings over the pause menu",
       [] { game.SettingsScreen(kSettingsOverPause); },
       "key Escape\n",
       {"window 10 11 130", "window 17 16 130"}},
      {"stage chooser", [] { game.StageSelect(); }, "key Escape\n", {"window 14 15 130", "window 14 6 130"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s = Run("wait 20\nlose-display\nwait 10\n" + c.leave, c.screen);
    int at = s.Find("display-restored");
    ASSERT_GE(at, 0);
    for (const std::string& w : c.windows) {
      at = s.Find(w, at);
      EXPECT_GE(at, 0) << w;
    }
  }
}

TEST_F(MenuSession, PauseMenuAvailability) {
  struct Case {
    const char* name;
    int32_t current, reached, movers;
    std::vector<std::string> keys;
    int32_t expectCode, expectStage;
  };
  const Case cases[] = {
      {"previous on stage 1 is ignored, then escape", 1, 5, 0, {"Down", "Down", "Return", "Escape"}, 0, 1},
      {"next from 3 of 5", 3, 5, 0, {"Down", "Down", "Down", "Return"}, 3, 4},
      {"next on the highest reached is ignored", 5, 5, 0, {"Down", "Down", "Down", "Return", "Up", "Return"}, 2, 4},
      {"save ignored while a block moves", 3, 5, 1, {"Up", "Up", "Up", "Return", "Down", "Down", "Return"}, 6, 3},
      {"custom stage: save ignored, retry",
       0,
       5,
       0,
       {"Down", "Down", "Down", "Down", "Return", "Up", "Up", "Up", "Return"},
       1,
       0},
      {"up from the first wraps to the title", 2, 5, 0, {"Up", "Return"}, 6, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game.progress.currentStage = c.current;
    game.progress.reachedStage = c.reached;
    game.stage.moverCount = c.movers;
    int32_t code = -99;
    Session s = Run(Keys(c.keys), [&] { code = game.PauseMenu(); });
    EXPECT_EQ(code, c.expectCode);
    EXPECT_EQ(game.progress.currentStage, c.expectStage);
    EXPECT_GE(s.Find("pause-choice " + std::to_string(c.expectCode)), 0);
    EXPECT_EQ(s.Count("effect menuopen.wav.af3"), 1);
    EXPECT_EQ(s.Count("effect ok.wav.af3") + s.Count("effect cancel.wav.af3"), 1);
  }
}

TEST_F(MenuSession, SettingsScreenScales) {
  gMusicPlayer.wavMissing = 1;
  game.settings.sound.sasamiMode = 1;
  game.settings.sound.bgmVol = 4;
  game.cursorAtX = 210;
  game.cursorAtY = 270;
  // Row 0: left at 0, then right five times (stops at 4). Row 1: right from
  // 10 four times (stops at 16). Row 2: right twice (stops at XG without WAV
  // files). Row 3: left switches music on. Row 5: locked outside WAV mode.
  // Row 6: left to 7. Escape leaves with the hand-over at row 6.
  Session s =
      Run(Keys({"Left", "Right", "Right", "Right", "Right", "Right", "Down", "Right", "Right", "Right", "Right",
                "Down", "Right", "Right", "Down",  "Left",  "Down",  "Down", "Right", "Down",  "Left",  "Escape"}),
          [] { game.SettingsScreen(kSettingsOverTitle); });
  const std::vector<std::string> expected = {
      "setting scroll 0",       "setting scroll 1",       "setting scroll 2",       "setting scroll 3",
      "setting scroll 4",       "setting scroll 4",       "setting sasamiinter 12", "setting sasamiinter 14",
      "setting sasamiinter 16", "setting sasamiinter 16", "setting sasamimode 2",   "setting sasamimode 2",
      "setting BGM 1",          "setting Effect_Vol 7",
  };
  std::vector<std::string> settings;
  for (const std::string& l : s.trace)
    if (l.rfind("setting ", 0) == 0) settings.push_back(l);
  EXPECT_EQ(settings, expected);
  EXPECT_EQ(game.settings.scroll, 4);
  EXPECT_EQ(game.settings.sound.bgmVol, 4);
  EXPECT_EQ(game.cursorAtX, 150);
  EXPECT_EQ(game.cursorAtY, 220 + 20 * 6);
  EXPECT_EQ(s.Count("effect cancel.wav.af3"), 1);
  EXPECT_EQ(s.Count("effect select.wav.af3"), 21);  // every move and step, also at the ends

  // Back through "戻る" (up from the first row): confirm sound and the
  // hand-over at its row.
  s = Run(Keys({"Up", "Space"}), [] { game.SettingsScreen(kSettingsOverTitle); });
  EXPECT_EQ(s.Count("effect ok.wav.af3"), 1);
  EXPECT_EQ(game.cursorAtY, 220 + 20 * kSettingsLeaveRow);
}

TEST_F(MenuSession, LanguageRowSwitchesAtOnceAndStopsAtEitherEnd) {
  const int32_t english = FindLanguage("en");
  ASSERT_GT(english, 0);
  SetLanguage(0);
  game.languageChosen = 0;
  game.cursorAtX = 210;
  game.cursorAtY = 270;
  std::vector<std::string> keys(kSettingsLanguageRow, "Down");
  for (const char* k : {"Left", "Right", "Right", "Left", "Right", "Escape"}) keys.push_back(k);
  const Session s = Run(Keys(keys), [] { game.SettingsScreen(kSettingsOverTitle); });
  std::vector<std::string> settings;
  for (const std::string& l : s.trace)
    if (l.rfind("setting ", 0) == 0) settings.push_back(l);
  const std::vector<std::string> expected = {"setting Language ja", "setting Language en", "setting Language en",
                                             "setting Language ja", "setting Language en"};
  EXPECT_EQ(settings, expected);
  EXPECT_EQ(CurrentLanguage(), english);
  EXPECT_EQ(game.languageChosen, 1);
  // Each of the three changes drew the title menu and the settings window
  // again: blended
  // anew, as a rebuilt window is (a step at either end changes nothing).
  EXPECT_EQ(s.Count("window 14 15 130"), 3);
  if (fontOpen_) {
    // The window now shows the English labels; the widest scale made it wider.
    EXPECT_GT(gScreenUi.windowColumns, 17);
  }
  SetLanguage(0);
  game.languageChosen = 0;
}

TEST_F(MenuSession, KeyBindingScreenTakesTheNextKeyAndMovesIt) {
  gKeyBindings.SetDefaults();
  game.cursorAtX = 150;
  game.cursorAtY = 380;
  // Up's row: Z (Undo's) goes to Up. Hint's row: Escape stops the wait.
  // Cancel's row: its own Keypad 0 comes first in its list.
  const std::string script =
      Keys({"Return", "Z"}) +
      Keys({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return", "Escape"}) +
      Keys({"Up", "Up", "Up", "Up", "Return", "Keypad 0"}) + Keys({"Escape"});
  const Session s = Run(script, [] { game.KeyBindingScreen(kSettingsOverTitle); });
  EXPECT_GE(s.Find("menu keys"), 0);
  EXPECT_GE(s.Find("bind Up Z"), 0);
  EXPECT_EQ(gKeyBindings.ActionOf('Z'), kActionUp);
  EXPECT_EQ(gKeyBindings.Keys(kActionUndo), (std::vector<int32_t>{VK_BACK, 'U'}));
  EXPECT_EQ(gKeyBindings.Keys(kActionHint), (std::vector<int32_t>{'H'}));
  EXPECT_GE(s.Find("bind Cancel Keypad 0"), 0);
  EXPECT_EQ(gKeyBindings.Keys(kActionCancel), (std::vector<int32_t>{VK_NUMPAD0, VK_ESCAPE}));
  gKeyBindings.SetDefaults();
}

TEST_F(MenuSession, KeyBindingScreenKeepsTheLastKeyOfAnAction) {
  gKeyBindings.SetDefaults();
  gKeyBindings.SetKeys(kActionConfirm, {VK_RETURN});
  game.cursorAtX = 150;
  game.cursorAtY = 380;
  // On Undo's row, Return (Confirm's only key) is refused; Defaults puts
  // everything back.
  const std::string script = Keys({"Down", "Down", "Down", "Down", "Down", "Down", "Return", "Return"}) +
                             Keys({"Up", "Up", "Up", "Up", "Up", "Up", "Up", "Up", "Return"}) + Keys({"Escape"});
  const Session s = Run(script, [] { game.KeyBindingScreen(kSettingsOverTitle); });
  EXPECT_EQ(s.Count("bind Undo"), 0);
  EXPECT_GE(s.Find("bind defaults"), 0);
  for (int32_t a = 0; a < kActionCount; ++a) EXPECT_EQ(gKeyBindings.Keys(a), DefaultKeys(a)) << ActionName(a);
}

TEST_F(MenuSession, HelpKeyShowsTheControlsOverAnyMenuUntilAnyKey) {
  gKeyBindings.SetDefaults();
  Session s;
  // F1, then any key (here Down, which the menu does not see), then Return.
  EXPECT_EQ(RunTitle(Keys({"F1", "Down", "Return"}), &s), 0);
  EXPECT_GE(s.Find("controls"), 0);
  EXPECT_GE(s.Find("controls-closed"), 0);
  EXPECT_EQ(s.Count("effect select.wav.af3"), 0);
}

TEST_F(MenuSession, StageChooserLimits) {
  game.progress.reachedStage = 30;
  Session s;
  std::vector<std::string> keys(23, "Left");  // 30 down to 7
  for (const char* k : {"Down", "Down", "Down", "Up", "KP8", "KP8", "KP8", "Return"}) keys.push_back(k);
  EXPECT_EQ(RunTitle("wait 20\nkey Down\nwait 2\nkey Down\nwait 2\nkey Return\n" + Keys(keys), &s), 2);
  std::vector<std::string> steps;
  for (const std::string& l : s.trace)
    if (l.rfind("stage-select ", 0) == 0) steps.push_back(l.substr(13));
  ASSERT_EQ(steps.size(), 30u);
  EXPECT_EQ(steps[22], "7");
  EXPECT_EQ(steps[23], "17");
  EXPECT_EQ(steps[24], "27");
  EXPECT_EQ(steps[25], "30");
  EXPECT_EQ(steps[26], "20");
  EXPECT_EQ(steps[29], "1");
  EXPECT_EQ(game.progress.currentStage, 1);
}

TEST_F(MenuSession, RecordsPages) {
  game.progress.maxStage = 46;
  Session s = Run(Keys({"Left", "Right", "Right", "Escape"}), [] { game.StageInfo(); });
  EXPECT_EQ(s.Count("stage-info-page"), 2);
  EXPECT_GE(s.Find("stage-info-page 46"), 0);
  EXPECT_EQ(s.Count("effect"), 0);
  if (!fontOpen_) return;
  // Page 2 holds stage 46 alone, in the first place.
  EXPECT_TRUE(WhiteTextIn(40, 80, 232, 96));
  EXPECT_FALSE(WhiteTextIn(232, 80, 640, 96));
  EXPECT_FALSE(WhiteTextIn(0, 100, 640, 400));
  // The fixed texts stay, the column header across the whole width.
  EXPECT_TRUE(WhiteTextIn(176, 20, 400, 36));
  EXPECT_TRUE(WhiteTextIn(72, 60, 136, 76));
  EXPECT_TRUE(WhiteTextIn(520, 60, 592, 76));
}

namespace {

// Every text drawn, with the size of the menu window built last.
struct Drawn {
  DrawnText text;
  int32_t windowWidth, windowHeight;
};
std::vector<Drawn>* drawn = nullptr;
void Record(const DrawnText& t) { drawn->push_back({t, 16 * gScreenUi.windowColumns, 16 * gScreenUi.windowRows}); }

// What a text breaks, or "" when it fits: its box (window or screen area)
// and the 500 pixels the text scratch surface takes at once.
std::string Overflow(const Drawn& d, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const DrawnText& t = d.text;
  if (!t.covered) return "a glyph the font lacks";
  if (t.width > 500) return "wider than one text takes";
  if (t.x < left || t.y < top || t.x + t.width > right || t.y + t.height > bottom)
    return "outside (" + std::to_string(left) + ", " + std::to_string(top) + ")-(" + std::to_string(right) + ", " +
           std::to_string(bottom) + ")";
  return "";
}

}  // namespace

// Every screen in every language, drawn with the widest values it can show:
// no text leaves its window (inside the frame) or its part of the screen, and
// the font has every glyph. Every text of the screens' catalogue entries is
// drawn somewhere on the way.
TEST_F(MenuSession, EveryTextOfEveryScreenFitsInEveryLanguage) {
  ASSERT_TRUE(fontOpen_);
  gKeyBindings.SetDefaults();
  std::vector<Drawn> texts;
  drawn = &texts;
  SetTextObserver(Record);
  for (int32_t language = 0; language < LanguageCount(); ++language) {
    SCOPED_TRACE(LanguageCode(language));
    SetLanguage(language);
    texts.clear();
    std::vector<std::string> problems;
    const auto check = [&](size_t from, int32_t left, int32_t top, int32_t right, int32_t bottom, const char* screen) {
      for (size_t i = from; i < texts.size(); ++i) {
        const std::string why = Overflow(texts[i], left, top, right, bottom);
        if (!why.empty())
          problems.push_back(std::string(screen) + ": \"" + SjisToUtf8(texts[i].text.sjis) + "\" " + why);
      }
    };
    // A window placed where its screen puts it must lie on the screen (a
    // window that does not is moved and its cursor no longer meets it).
    const auto onScreen = [&](int32_t x, int32_t y, const char* screen) {
      if (x + 16 * gScreenUi.windowColumns > kScreenWidth || y + 16 * gScreenUi.windowRows > kScreenHeight)
        problems.push_back(std::string(screen) + ": the window leaves the screen");
    };
    const auto checkWindow = [&](size_t from, const char* screen) {
      for (size_t i = from; i < texts.size(); ++i) {
        const Drawn& d = texts[i];
        const std::string why = Overflow(d, 16, 16, d.windowWidth - 16, d.windowHeight - 16);
        if (!why.empty()) problems.push_back(std::string(screen) + ": \"" + SjisToUtf8(d.text.sjis) + "\" " + why);
      }
    };

    // Title menu: three-digit stages, then only the first.
    for (int32_t reached : {999, 1}) {
      game.progress.reachedStage = reached;
      for (int32_t item = 0; item < kTitleItems; ++item) {
        const size_t from = texts.size();
        game.DrawTitleMenu(item, 1);
        checkWindow(from, "title");
        onScreen(210, 150, "title");
      }
    }
    game.progress.reachedStage = 999;
    game.progress.maxStage = 999;
    game.progress.currentStage = 998;
    for (int32_t item = 0; item < kPauseItems; ++item) {
      const size_t from = texts.size();
      game.DrawPauseMenu(item, 1);
      checkWindow(from, "pause");
      onScreen(150, 150, "pause");
    }
    size_t from = texts.size();
    game.DrawStageSelect(999, 1);
    checkWindow(from, "stage chooser");
    onScreen(210, 170, "stage chooser");
    // The collections and their levels: none yet, then one with a long
    // title and author, a level unsolved and solved with the widest figures.
    {
      const std::string folder = testtemp::MakeFolder("menu-collections");
      game.collections.SetFolder(folder);
      game.collections.Refresh();
      from = texts.size();
      DrawCollectionSelect(game, 0, 1);
      checkWindow(from, "collections, none");
      std::ofstream(folder + "/c.xsb") << "Collection: " << std::string(60, 'W') << "\nAuthor: " << std::string(60, 'W')
                                       << "\n\n"
                                       << std::string(60, 'T') << "\n\n#####\n#@$.#\n#####\n";
      game.collections.Refresh();
      from = texts.size();
      DrawCollectionSelect(game, 0, 1);
      checkWindow(from, "collections");
      from = texts.size();
      DrawLevelSelect(game, 0, 0, 1);
      checkWindow(from, "levels, unsolved");
      game.collectionRecords.RecordClear(game.collections.Collections()[0].keys[0], 99999, 99999, 359999);
      from = texts.size();
      DrawLevelSelect(game, 0, 0, 1);
      checkWindow(from, "levels, solved");
      game.collectionRecords = CollectionRecords{};
      game.collections = CollectionLibrary{};
      std::filesystem::remove_all(folder);
    }

    // Settings: every value of every row, each row selected once; each value
    // lights a text on its own row, right of the labels.
    struct Values {
      int32_t* field;
      std::vector<int32_t> values;
    };
    const Values rows[] = {{&game.settings.scroll, {0, 1, 2, 3, 4}},
                           {&game.settings.sasamiInter, {2, 4, 6, 8, 10, 12, 14, 16}},
                           {&game.settings.sound.sasamiMode, {-1, 0, 1, 2, 3}},
                           {&game.settings.sound.bgm, {0, 1}},
                           {&game.settings.sound.effect, {0, 1}},
                           {&game.settings.sound.bgmVol, {1, 2, 3, 4, 5, 6, 7, 8}},
                           {&game.settings.sound.effectVol, {1, 2, 3, 4, 5, 6, 7, 8}},
                           {&game.settings.palette, {0, 1}}};
    static_assert(kSettingsPaletteRow == 7);
    for (int32_t r = 0; r < 8; ++r) {
      for (int32_t value : rows[r].values) {
        const int32_t kept = *rows[r].field;
        *rows[r].field = value;
        game.settings.sound.sasamiMode = r == 5 ? 3 : game.settings.sound.sasamiMode;
        from = texts.size();
        game.DrawSettings(r, 1);
        checkWindow(from, "settings");
        onScreen(150, 200, "settings");
        int32_t lit = 0;
        for (size_t i = from; i < texts.size(); ++i)
          lit += texts[i].text.y == 20 + 20 * r && texts[i].text.x > 16 + 8 && texts[i].text.colour == 0xFFFFFF;
        EXPECT_EQ(lit, 1) << "row " << r << " value " << value;
        *rows[r].field = kept;
      }
    }
    for (int32_t r = 8; r < kSettingsRows; ++r) {
      from = texts.size();
      game.DrawSettings(r, 1);
      checkWindow(from, "settings");
    }

    // The key binding screen with its longest notes.
    std::vector<std::string> notes = {"", GameText("keys.reset")};
    for (int32_t a = 0; a < kActionCount; ++a) {
      notes.push_back(GameTextFormat("keys.prompt", {ActionLabel(a)}));
      notes.push_back(GameTextFormat("keys.moved", {"Keypad Enter", ActionLabel(a)}));
      notes.push_back(GameTextFormat("keys.kept", {"Keypad Enter", ActionLabel(a)}));
    }
    for (const std::string& note : notes) {
      KeyBindingNote() = note;
      from = texts.size();
      game.DrawKeyBindings(0, 1);
      checkWindow(from, "key bindings");
      onScreen(0, 24, "key bindings");
    }
    KeyBindingNote().clear();

    // Full-screen pages: the records, the panel, the credits, the controls
    // page and the title's note on it.
    from = texts.size();
    DrawRecordsHeadings();
    DrawRecordsEntries(game, 1);
    check(from, 0, 0, kScreenWidth, kScreenHeight, "records");
    from = texts.size();
    game.progress.currentStage = 999 - 1;
    game.progress.stepCount = 99999;
    gScreenUi.DrawPanel(game.stage, game.progress, 1);
    check(from, 500, 0, kScreenWidth, 450, "panel");
    // A replay's marks on the panel, the window after a clear (both kinds,
    // every best), the records screen's notices and the hint's.
    from = texts.size();
    DrawReplayMarks();
    check(from, 500, 0, kScreenWidth, 450, "panel replay marks");
    for (const bool fewest : {true, false}) {
      from = texts.size();
      DrawHintLabel(fewest);
      check(from, 500, 0, kScreenWidth, 450, "panel hint lines");
    }
    for (int32_t stageNumber : {0, 998, -1}) {
      from = texts.size();
      ClearFigures widest;
      widest.stageNumber = std::max(stageNumber, 0);
      widest.level = stageNumber < 0;
      widest.steps = widest.pushes = widest.fewest = 99999;
      widest.time = 359999;
      widest.bestSteps = widest.bestPushes = widest.bestTime = true;
      const WindowSpot at = game.DrawResultBanner(widest);
      checkWindow(from, "result banner");
      onScreen(at.x, at.y, "result banner");
      if (at.x + 16 * gScreenUi.windowColumns > 480) problems.push_back("result banner: wider than the stage view");
    }
    for (const char* id : {"replay.none", "replay.damaged", "replay.stage_changed", "hint.none", "hint.gave_up",
                           "hint.gave_up_memory"}) {
      from = texts.size();
      const WindowSpot at = game.DrawNotice({Text(id)});
      checkWindow(from, id);
      onScreen(at.x, at.y, id);
    }
    from = texts.size();
    for (int32_t k = 0; k < kCreditLineCount; ++k) {
      EXPECT_LE(CreditLine(k).size(), 79u) << k;
      DrawTextBold(CreditLine(k), CreditLineX(k), 0, 0xFFFFFF, 0);
    }
    check(from, 0, 0, kScreenWidth, kScreenHeight, "ending");
    from = texts.size();
    const BindingsTable page = DrawControlsPage(gDisplayDevice.backBuffer);
    check(from, page.left + 16, page.top + 16, page.left + 16 * page.columns - 16, page.top + 16 * page.rows - 16,
          "controls page");
    EXPECT_GE(page.left, 0);
    EXPECT_LE(page.left + 16 * page.columns, kScreenWidth);
    EXPECT_LE(page.top + 16 * page.rows, kScreenHeight);
    // The tile guide's pages; every stage's name over the zoom; the tips of
    // every kind, as many to a window as it takes.
    for (int32_t guidePage = 0; guidePage < GuidePageCount(); ++guidePage) {
      from = texts.size();
      DrawGuidePage(gDisplayDevice.backBuffer, guidePage, 0, 0, false);
      check(from, 8 + 16, 8 + 16, 8 + 16 * 78 - 16, 8 + 16 * 29 - 16, "tile guide");
    }
    for (int32_t stageNumber = 1; !StageNameText(stageNumber).empty(); ++stageNumber) {
      from = texts.size();
      const Rect at = DrawStageName(gDisplayDevice.backBuffer, stageNumber);
      check(from, at.left + 16, at.top + 16, at.right - 16, at.bottom - 16, "stage name");
      EXPECT_LE(at.right, 480) << "the name stays over the stage view";
    }
    for (int32_t first = 0; first < kTileKindCount; first += kTipsPerWindow) {
      std::vector<int32_t> kinds;
      for (int32_t k = first; k < kTileKindCount; ++k) kinds.push_back(k);
      from = texts.size();
      const Rect at = DrawTips(gDisplayDevice.backBuffer, kinds);
      check(from, at.left + 16, at.top + 16, at.right - 16, at.bottom - 16, "tips");
      EXPECT_LE(at.right, 480) << "the tips stay over the stage view";
      EXPECT_GE(at.top, 0);
      EXPECT_LE(at.bottom, 480);
    }
    from = texts.size();
    game.playState = kPlayStateMenus;
    game.controlsHintUntil = PlatformTicks() + 1000;
    DrawControlsHint(game);
    game.controlsHintUntil = 0;
    ASSERT_EQ(texts.size(), from + 1);
    check(from, 0, 0, kScreenWidth, kScreenHeight, "title note");
    // Each controller button's name fits where the button lists go.
    for (int32_t b = 0; b < kPadButtonCount; ++b)
      EXPECT_LE(TextWidth(ButtonLabel(kKeyPadBase + b)), 176) << PlatformPadButtonName(kKeyPadBase + b);

    for (const std::string& p : problems) ADD_FAILURE() << p;
    // Every plain text of the screens was drawn.
    for (const std::string& id : TextIds(language)) {
      std::string letters;
      FormDirectives(Text(id.c_str()), &letters);
      // The stage editor's screens have a test of their own (tests/editor).
      // The page around the browser build shows the page's texts outside the
      // picture, and only a build without MIDI shows its module scale.
      if (!letters.empty() || id.rfind("message.", 0) == 0 || id.rfind("pad.", 0) == 0 || id.rfind("editor.", 0) == 0 ||
          id.rfind("page.", 0) == 0 || id == "settings.scale.module_no_midi")
        continue;
      const std::string& text = GameText(id.c_str());
      bool found = false;
      for (const Drawn& d : texts) found = found || d.text.sjis.find(text) != std::string::npos;
      EXPECT_TRUE(found) << id;
    }
  }
  SetTextObserver(nullptr);
  drawn = nullptr;
  SetLanguage(0);
}

// The settings' scales in English show their choices apart and underline the
// chosen one; the Japanese screen keeps the look it always had.
TEST_F(MenuSession, EnglishSettingsSpaceTheChoicesAndUnderlineTheChosenOne) {
  ASSERT_TRUE(fontOpen_);
  const int32_t english = FindLanguage("en");
  ASSERT_GT(english, 0);
  std::vector<Drawn> texts;
  drawn = &texts;
  SetTextObserver(Record);
  const int32_t savedMode = game.settings.sound.sasamiMode, savedVolume = game.settings.sound.effectVol;
  game.settings.sound.sasamiMode = 3;  // WAV
  game.settings.sound.effectVol = 4;
  // Whether the rule under a lit text is white, and the scales drawn.
  const auto draw = [&](int32_t language) {
    SetLanguage(language);
    texts.clear();
    game.DrawSettings(0, 1);
  };
  const auto underlined = [&](const std::string& lit, int32_t rowY) {
    for (const Drawn& d : texts) {
      if (d.text.sjis != lit || d.text.y != rowY || d.text.colour != kColourSelected) continue;
      for (int32_t x = d.text.x; x < d.text.x + d.text.width; ++x)
        if (gDisplayDevice.menuSurface.PixelAt(x, rowY + 17) != 0xFFFF) return false;
      return true;
    }
    return false;
  };
  const auto drawnText = [&](const std::string& text) {
    for (const Drawn& d : texts)
      if (d.text.sjis == text) return true;
    return false;
  };
  draw(english);
  EXPECT_TRUE(drawnText("GM 88 Pro XG WAV"));
  EXPECT_TRUE(underlined("WAV", 20 + 20 * 2));
  EXPECT_TRUE(underlined("4", 20 + 20 * 6));
  bool spacedVolume = false;
  for (const Drawn& d : texts) spacedVolume = spacedVolume || d.text.sjis.find("1 2 3 4 5 6 7 8") != std::string::npos;
  EXPECT_TRUE(spacedVolume);
  draw(0);
  EXPECT_TRUE(drawnText("GM88ProXGWAV"));
  EXPECT_FALSE(underlined("WAV", 20 + 20 * 2));
  game.settings.sound.sasamiMode = savedMode;
  game.settings.sound.effectVol = savedVolume;
  SetTextObserver(nullptr);
  drawn = nullptr;
  SetLanguage(0);
}
