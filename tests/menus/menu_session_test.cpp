// Menu screens run for real, headless under the virtual clock, fed by a
// harness script; checked through the trace and the surfaces they draw.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/main_frame.h"
#include "display/display_device.h"
#include "display/screen_ui.h"
#include "display/text_renderer.h"
#include "menus/menu_common.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "play/stage.h"
#include "sound/music_player.h"
#include "sound/sound_device.h"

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

class MenuSession : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformOptions options;
    options.headless = true;
    options.virtualClock = true;
    ASSERT_EQ(PlatformInit(options), 1);
    HarnessInit(HarnessOptions{});
    displayDevice.Init();
    fontOpen_ = OpenGameFont() == 1;
    // A recognisable frame: every piece of the window grid in light blue.
    for (int32_t y = 48; y < 96; ++y)
      for (int32_t x = 0; x < 48; ++x) displayDevice.talkSheet.Row(y)[x] = 0x041F;
    for (int32_t slot = 0; slot < 4; ++slot) soundDevice.slotNames[slot] = kEffectNames[slot];
    saved_ = progress;
    progress = Progress{};
    progress.reachedStage = 5;
    progress.maxStage = 50;
    mainFrame.suspendedStage = 0;
    clearFlag = 0;
    customStageEnabled = 0;
    mainFrame.pendingKey = 0;
    mainFrame.scroll = 0;
    mainFrame.sasamiInter = 10;
    mainFrame.sasamiMode = 3;
    mainFrame.bgm = 1;
    mainFrame.effect = 1;
    mainFrame.bgmVol = 8;
    mainFrame.effectVol = 8;
    musicPlayer.wavMissing = 0;
    musicPlayer.musicMode = 2;
    stage.moverCount = 0;
    stage.flyerCount = 0;
  }

  void TearDown() override {
    for (int32_t slot = 0; slot < 4; ++slot) soundDevice.slotNames[slot].clear();
    progress = saved_;
    if (fontOpen_) CloseGameFont();
    displayDevice.Release();
    HarnessInit(HarnessOptions{});
    PlatformQuit();
    ClockSetVirtual(false);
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
    *session = Run(script, [&] { choice = mainFrame.TitleMenu(); });
    return choice;
  }

  // Any pixel of the rectangle of backBuffer in the colour of white text.
  static bool WhiteTextIn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const uint16_t white = ColourToPixel(0xFFFFFF, displayDevice.backBuffer.Layout());
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = left; x < right; ++x)
        if (displayDevice.backBuffer.PixelAt(x, y) == white) return true;
    return false;
  }

  bool fontOpen_ = false;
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
  EXPECT_EQ(RunTitle(Keys({"Up", "Return"}), &s), 6);  // up from the first item: "終了"
  EXPECT_GE(s.Find("title-choice 6"), 0);
  std::vector<std::string> nine(9, "Down");
  nine.push_back("Space");
  EXPECT_EQ(RunTitle(Keys(nine), &s), 0);  // nine downs come back to the first item
  EXPECT_EQ(s.Count("effect select.wav.af3"), 9);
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
  progress.reachedStage = 1;
  Session s;
  EXPECT_EQ(RunTitle(Keys({"Down", "Return"}), &s), 1);
  if (!fontOpen_) return;
  // The item is drawn in dark red, also under the cursor; the window shows it
  // at (210 + 16, 150 + 40).
  const uint16_t red = ColourToPixel(0x00009E, displayDevice.viewSurface.Layout());
  int redPixels = 0;
  for (int32_t y = 190; y < 206; ++y)
    for (int32_t x = 226; x < 420; ++x) redPixels += displayDevice.viewSurface.PixelAt(x, y) == red ? 1 : 0;
  EXPECT_GT(redPixels, 20);
  // No number: the text ends after nine full-width characters (x 226 + 144).
  for (int32_t y = 190; y < 206; ++y)
    for (int32_t x = 226 + 146; x < 420; ++x) EXPECT_NE(displayDevice.viewSurface.PixelAt(x, y), red) << x << "," << y;
}

TEST_F(MenuSession, DisplayLossRebuildsTheWindowsAndBlendsThemAgain) {
  struct Case {
    const char* name;
    std::function<void()> screen;
    std::string leave;                 // keys that end the screen afterwards
    std::vector<std::string> windows;  // windows blended fresh after the restore
  };
  const Case cases[] = {
      {"title menu", [] { mainFrame.TitleMenu(); }, "key Up\nwait 2\nkey Return\n", {"window 14 14 130"}},
      {"pause menu", [] { mainFrame.PauseMenu(); }, "key Escape\n", {"window 10 11 130"}},
      {"settings over the title",
       [] { mainFrame.SettingsScreen(kSettingsOverTitle); },
       "key Escape\n",
       {"window 14 14 130", "window 17 12 130"}},
      {"settings over the pause menu",
       [] { mainFrame.SettingsScreen(kSettingsOverPause); },
       "key Escape\n",
       {"window 10 11 130", "window 17 12 130"}},
      {"stage chooser", [] { mainFrame.StageSelect(); }, "key Escape\n", {"window 14 14 130", "window 14 6 130"}},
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
    progress.currentStage = c.current;
    progress.reachedStage = c.reached;
    stage.moverCount = c.movers;
    int32_t code = -99;
    Session s = Run(Keys(c.keys), [&] { code = mainFrame.PauseMenu(); });
    EXPECT_EQ(code, c.expectCode);
    EXPECT_EQ(progress.currentStage, c.expectStage);
    EXPECT_GE(s.Find("pause-choice " + std::to_string(c.expectCode)), 0);
    EXPECT_EQ(s.Count("effect menuopen.wav.af3"), 1);
    EXPECT_EQ(s.Count("effect ok.wav.af3") + s.Count("effect cancel.wav.af3"), 1);
  }
}

TEST_F(MenuSession, SettingsScreenScales) {
  musicPlayer.wavMissing = 1;
  mainFrame.sasamiMode = 1;
  mainFrame.bgmVol = 4;
  mainFrame.cursorAtX = 210;
  mainFrame.cursorAtY = 270;
  // Row 0: left at 0, then right five times (stops at 4). Row 1: right from
  // 10 four times (stops at 16). Row 2: right twice (stops at XG without WAV
  // files). Row 3: left switches music on. Row 5: locked outside WAV mode.
  // Row 6: left to 7. Escape leaves with the hand-over at row 6.
  Session s =
      Run(Keys({"Left", "Right", "Right", "Right", "Right", "Right", "Down", "Right", "Right", "Right", "Right",
                "Down", "Right", "Right", "Down",  "Left",  "Down",  "Down", "Right", "Down",  "Left",  "Escape"}),
          [] { mainFrame.SettingsScreen(kSettingsOverTitle); });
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
  EXPECT_EQ(mainFrame.scroll, 4);
  EXPECT_EQ(mainFrame.bgmVol, 4);
  EXPECT_EQ(mainFrame.cursorAtX, 150);
  EXPECT_EQ(mainFrame.cursorAtY, 220 + 20 * 6);
  EXPECT_EQ(s.Count("effect cancel.wav.af3"), 1);
  EXPECT_EQ(s.Count("effect select.wav.af3"), 21);  // every move and step, also at the ends

  // Back through "戻る": confirm sound and the hand-over at (150, 360).
  s = Run(Keys({"Up", "Space"}), [] { mainFrame.SettingsScreen(kSettingsOverTitle); });
  EXPECT_EQ(s.Count("effect ok.wav.af3"), 1);
  EXPECT_EQ(mainFrame.cursorAtY, 360);
}

TEST_F(MenuSession, StageChooserLimits) {
  progress.reachedStage = 30;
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
  EXPECT_EQ(progress.currentStage, 1);
}

TEST_F(MenuSession, RecordsPages) {
  progress.maxStage = 46;
  Session s = Run(Keys({"Left", "Right", "Right", "Escape"}), [] { mainFrame.StageInfo(); });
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
