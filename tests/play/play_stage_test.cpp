// The frame cycle of PlayStage driven through test services.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../test_records.h"
#include "play/play_services.h"
#include "play/play_stage.h"
#include "play/stage.h"
#include "stage/stage_text.h"

namespace {

// What the services saw and what they answer.
struct Script {
  std::vector<std::pair<int32_t, int32_t>> directions;  // one per direction read
  size_t nextDirection = 0;
  int directionReads = 0;
  int64_t frames = 0;
  int64_t stopAfterFrames = 1000;
  int32_t cancelOnFrame = -1;  // frame (1-based) whose pause check finds cancel
  int32_t pauseCode = 0;
  std::vector<int32_t> playStates;
  uint32_t workTime = 0;  // ms every clock reading reports
  int32_t scroll = 0;
  std::vector<std::pair<uint32_t, uint32_t>> paces;  // stamp, refreshes
  uint32_t clock = 0;
};
Script* script = nullptr;

// The services answer as the script says.
struct ScriptServices : PlayServices {
  int32_t ReadDirection(const Stage&, bool, int32_t* dx, int32_t* dy) override {
    ++script->directionReads;
    *dx = *dy = 0;
    if (script->nextDirection >= script->directions.size()) return kDirectionStop;
    *dx = script->directions[script->nextDirection].first;
    *dy = script->directions[script->nextDirection].second;
    ++script->nextDirection;
    return kDirectionHeld;
  }
  int32_t FrameDone() override { return ++script->frames >= script->stopAfterFrames ? 1 : 0; }
  int32_t CancelPressed(int32_t) override { return script->frames == script->cancelOnFrame ? 1 : 0; }
  int32_t PauseMenu() override { return script->pauseCode; }
  void SetPlayState(int32_t s) override { script->playStates.push_back(s); }
  int32_t ScrollSetting() override { return script->scroll; }
  uint32_t ElapsedSince(uint32_t& stamp, int32_t) override {
    script->clock += script->workTime;
    stamp = script->clock;
    return script->workTime;
  }
  void Pace(uint32_t stamp, uint32_t refreshes) override { script->paces.emplace_back(stamp, refreshes); }
};

class PlayStageTest : public testing::Test {
 protected:
  void SetUp() override {
    script = &script_;
    services_.startSpeed = 4;
    services_.adaptSpeed = false;
  }
  void TearDown() override { script = nullptr; }
  int32_t Play() { return PlayStage(stage, motion_, progress, services_); }
  // An open floor with an open goal in its corner, the character in the middle.
  void LoadOpenFloor() {
    std::string error;
    ASSERT_EQ(
        CompileStageText("map\n#######\n#.....#\n#.....#\n#..@..#\n#.....#\n#....x#\n#######\nend\n", stage, &error), 1)
        << error;
    stage.Reset();
    progress.stepCount = 0;
    progress.timeCount = 0;
  }

  Script script_;
  CharacterMotion motion_;
  ScriptServices services_;
};

TEST_F(PlayStageTest, VerticalDirectionWinsOverHorizontal) {
  struct Case {
    int32_t dx, dy, wantX, wantY, wantFacing;
  };
  const Case cases[] = {
      {-1, -1, 3, 2, 4}, {1, -1, 3, 2, 4}, {1, 1, 3, 4, 0}, {-1, 0, 2, 3, 12}, {1, 0, 4, 3, 8}, {0, 1, 3, 4, 0},
  };
  for (const Case& c : cases) {
    LoadOpenFloor();
    script_ = Script{};
    script_.directions = {{c.dx, c.dy}};
    EXPECT_EQ(Play(), kPlayStopped);
    EXPECT_EQ(stage.playerX, c.wantX) << c.dx << "," << c.dy;
    EXPECT_EQ(stage.playerY, c.wantY) << c.dx << "," << c.dy;
    EXPECT_EQ(motion_.facing, c.wantFacing);
    EXPECT_EQ(stage.playerFrame, c.wantFacing + 1);  // one step made: walking frame 1
    EXPECT_EQ(progress.stepCount, 1);
  }
}

TEST_F(PlayStageTest, FirstFrameNeverReadsAndStepsTakeWholeFrames) {
  LoadOpenFloor();
  script_.stopAfterFrames = 1;
  Play();
  EXPECT_EQ(script_.directionReads, 0);

  // At speed 4 a step takes 8 frames; the next read comes on the frame after.
  LoadOpenFloor();
  script_ = Script{};
  script_.directions = {{1, 0}, {1, 0}};
  Play();
  EXPECT_EQ(script_.frames, 17);  // frame 1, two steps of 8 frames, then the read that stops
  EXPECT_EQ(stage.playerX, 5);
}

TEST_F(PlayStageTest, StepAndTimeCountsAreCapped) {
  LoadOpenFloor();
  progress.stepCount = 100000;
  progress.timeCount = 359999;
  script_.directions = {{1, 0}, {-1, 0}};
  Play();
  EXPECT_EQ(progress.stepCount, 100000);  // 100000 -> 99999 -> 100000
  EXPECT_EQ(progress.timeCount, 359999u);

  LoadOpenFloor();
  progress.stepCount = 99999;
  script_ = Script{};
  script_.directions = {{1, 0}};
  Play();
  EXPECT_EQ(progress.stepCount, 100000);
}

TEST_F(PlayStageTest, PauseMenuCodesEndOrContinueTheAttempt) {
  struct Case {
    int32_t code, result;
  };
  const Case cases[] = {{1, kPlayRetry},   {2, kPlayPreviousStage}, {3, kPlayNextStage}, {4, kPlaySuspend},
                        {6, kPlayToTitle}, {0, kPlayStopped},       {5, kPlayStopped}};
  for (const Case& c : cases) {
    LoadOpenFloor();
    std::memset(stage.drawnGround, 0, sizeof stage.drawnGround);
    script_ = Script{};
    script_.directions = {{0, 0}, {0, 0}, {0, 0}};
    script_.cancelOnFrame = 2;
    script_.pauseCode = c.code;
    script_.stopAfterFrames = 3;
    EXPECT_EQ(Play(), c.result) << "code " << c.code;
    EXPECT_EQ(script_.playStates, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(stage.drawnGround[0], 255);  // the whole view is redrawn after the menu
    if (c.result == kPlayStopped) {
      EXPECT_EQ(script_.frames, 3);  // the attempt went on
    }
  }
}

TEST_F(PlayStageTest, SpeedFollowsTheFrameTime) {
  struct Case {
    uint32_t work;
    int32_t scroll, speed;
  };
  const Case cases[] = {
      {200, 0, 1}, {143, 0, 1}, {142, 0, 16}, {67, 0, 16}, {66, 0, 8}, {33, 0, 4},
      {17, 0, 4},  {16, 0, 2},  {5, 3, 12},   {5, 6, 24},  {5, 7, 1},  {5, -1, 1},
  };
  for (const Case& c : cases) {
    LoadOpenFloor();
    script_ = Script{};
    script_.workTime = c.work;
    script_.scroll = c.scroll;
    script_.stopAfterFrames = 1;
    services_.startSpeed = 1;
    services_.adaptSpeed = true;
    Play();
    EXPECT_EQ(motion_.speed, c.speed) << "work " << c.work << " scroll " << c.scroll;
  }
}

TEST_F(PlayStageTest, PaceIsMeasuredFromTheFrameStartWithProgressAtSpeedOne) {
  LoadOpenFloor();
  services_.startSpeed = 1;
  script_.workTime = 7;
  script_.stopAfterFrames = 3;
  script_.directions = {{0, 0}, {0, 0}};
  Play();
  // Each frame reads the clock at its start and once after its work; the
  // pace waits from the start. Half of speed 1 is taken as 1.
  ASSERT_EQ(script_.paces.size(), 2u);
  EXPECT_EQ(script_.paces[0], (std::pair<uint32_t, uint32_t>(7, 1)));
  EXPECT_EQ(script_.paces[1], (std::pair<uint32_t, uint32_t>(21, 1)));
  EXPECT_EQ(progress.timeCount, 3u);
}

}  // namespace
