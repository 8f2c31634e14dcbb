// The script harness refuses what it cannot do: frame counts out of range are
// errors (they used to overflow the frame counter or wait for ever), and a
// wait-for whose event never comes ends the run with exit 3.
#include "platform/harness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../temp_folder.h"
#include "platform/platform.h"

namespace {

std::string ScriptFile(const std::string& text) {
  std::string path = (testtemp::SuiteFolder("vatt-harness") / "script.txt").string();
  std::ofstream(path) << text;
  return path;
}

int Init(const std::string& text) {
  HarnessOptions options;
  options.scriptPath = ScriptFile(text);
  ::testing::internal::CaptureStderr();
  const int ok = HarnessInit(options);
  ::testing::internal::GetCapturedStderr();
  return ok;
}

bool QuitPosted() {
  PlatformEvent e;
  bool quit = false;
  while (PlatformPollEvent(&e)) quit = quit || e.type == kEventQuit;
  return quit;
}

// Presents frames until a close request shows; returns how many it took (or
// `most` + 1 when none came).
int64_t FramesUntilQuit(int64_t most) {
  for (int64_t n = 1; n <= most; ++n) {
    HarnessFramePresented();
    if (QuitPosted()) return n;
  }
  return most + 1;
}

class HarnessTest : public ::testing::Test {
 protected:
  void SetUp() override { QuitPosted(); }
  void TearDown() override {
    HarnessInit(HarnessOptions{});
    QuitPosted();
  }
};

}  // namespace

TEST_F(HarnessTest, WaitOutOfRangeIsAnError) {
  for (const char* bad :
       {"wait -1", "wait 99999999999999999999", "wait 10000001", "wait 1e3", "wait", "wait 5x", "wait-for",
        "wait-for \"\"", "wait-for \"menu\" 0", "wait-for stage-start 1 99999999999", "wait-for \"menu title"})
    EXPECT_EQ(Init(std::string(bad) + "\n"), 0) << bad;
  for (const char* good : {"wait 0", "wait 10000000", "wait-for menu title", "wait-for stage-start 1 600",
                           "wait-for \"ending\" 9000", "wait-for exit 0"})
    EXPECT_EQ(Init(std::string(good) + "\n"), 1) << good;
}

TEST_F(HarnessTest, WaitForGivesUpAfterItsFramesWithExitThree) {
  const struct {
    const char* script;
    const char* event;  // printed on the first frame; nullptr for none
    int64_t quitAfter;  // frames until the run is ended; 0: it is not
  } cases[] = {
      {"wait-for stage-info-page 1 5\nwait 1000\n", nullptr, 5},
      {"wait-for \"ending\" 3\nwait 1000\n", nullptr, 3},
      {"wait-for stage-info-page 1 5\nwait 1000\n", "stage-info-page 1", 0},
      // Two words: the number belongs to the event, the limit is the default.
      {"wait-for stage-start 7\nwait 1000\n", nullptr, 0},
      {"wait-for stage-start 7\nwait 1000\n", "stage-start 7", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    ASSERT_EQ(Init(c.script), 1);
    if (c.event) HarnessTrace("%s", c.event);
    ::testing::internal::CaptureStderr();
    const int64_t frames = FramesUntilQuit(200);
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (c.quitAfter) {
      EXPECT_EQ(frames, c.quitAfter);
      EXPECT_EQ(HarnessExitCode(0), 3);
      EXPECT_NE(err.find("within"), std::string::npos) << err;
    } else {
      EXPECT_EQ(frames, 201);
      EXPECT_EQ(HarnessExitCode(0), 0);
    }
  }
}

// Mouse commands: picture coordinates, buttons by name or number, the wheel's
// notches; what they cannot mean is refused. Each event carries the point the
// script's mouse stands at and the modifiers the script holds.
TEST_F(HarnessTest, MouseCommandsBecomeMouseEvents) {
  for (const char* bad : {"mouse-move 10", "mouse-move 10 20 30", "mouse-move x 2", "mouse-move 99999 0", "mouse-down",
                          "mouse-down thumb", "mouse-up 4", "wheel 0", "wheel", "wheel 101", "wheel up"})
    EXPECT_EQ(Init(std::string(bad) + "\n"), 0) << bad;

  ASSERT_EQ(Init("mouse-move 100 200\nmouse-down left\nmouse-move -5 470\nhold Left Shift\nmouse-up 1\n"
                 "wheel -2\nrelease Left Shift\nmouse-down Right\nwait 1\n"),
            1);
  struct Want {
    PlatformEventType type;
    int32_t x, y, button, wheel, mods;
  };
  const Want want[] = {
      {kEventMouseMove, 100, 200, 0, 0, 0},
      {kEventMouseDown, 100, 200, kMouseLeft, 0, 0},
      {kEventMouseMove, -5, 470, 0, 0, 0},
      {kEventMouseUp, -5, 470, kMouseLeft, 0, kKeyModShift},
      {kEventMouseWheel, -5, 470, 0, -2, kKeyModShift},
      {kEventMouseDown, -5, 470, kMouseRight, 0, 0},
  };
  PlatformEvent e;
  for (const Want& w : want) {
    ASSERT_EQ(PlatformPollEvent(&e), 1);
    EXPECT_EQ(e.type, w.type);
    EXPECT_TRUE(IsMouseEvent(e));
    EXPECT_EQ(e.x, w.x);
    EXPECT_EQ(e.y, w.y);
    EXPECT_EQ(e.button, w.button);
    EXPECT_EQ(e.wheel, w.wheel);
    EXPECT_EQ(e.key, w.mods);
  }
  EXPECT_FALSE(QuitPosted());
}
