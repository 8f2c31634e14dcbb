// The bookkeeping of a cleared stage and the start of "最後の面から始める".
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../temp_folder.h"
#include "../test_game.h"
#include "app/main_flow.h"
#include "game/game.h"
#include "loader/data_file_loader.h"
#include "packed/packed_codec.h"
#include "platform/platform.h"
#include "play/stage.h"
#include "sound/music_player.h"
#include "stage/stage_file_format.h"
#include "stage/stage_text.h"

namespace {
Game& game = TestGame();
}  // namespace

namespace fs = std::filesystem;

namespace {

TEST(StageClear, BestRecordsOnlyWhenStrictlyBetter) {
  struct Case {
    uint32_t bestTime, bestSteps;
    uint32_t time;
    int32_t steps;
    uint32_t wantTime, wantSteps;
  };
  const Case cases[] = {
      {359999, 99999, 500, 20, 500, 20},  // first clear
      {500, 20, 500, 20, 500, 20},        // equal: kept
      {500, 20, 499, 21, 499, 20},        // better time, worse steps
      {500, 20, 501, 19, 500, 19},        // worse time, better steps
      {500, 20, 0, 0, 0, 0},
      {500, 20, 500, -1, 500, 20},  // compared unsigned: never "better"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.time << " " << c.steps);
    auto p = std::make_unique<Progress>();
    p->currentStage = 3;
    p->reachedStage = 5;
    p->bestTimes[3] = c.bestTime;
    p->bestSteps[3] = c.bestSteps;
    p->timeCount = c.time;
    p->stepCount = c.steps;
    RecordStageClear(*p);
    EXPECT_EQ(p->bestTimes[3], c.wantTime);
    EXPECT_EQ(p->bestSteps[3], c.wantSteps);
    EXPECT_EQ(p->currentStage, 4);
  }
}

TEST(StageClear, ReachedStageRisesByOneAndNeverPastTheLast) {
  struct Case {
    int32_t current, reached, maxStage;
    int32_t wantReached;
  };
  const Case cases[] = {
      {1, 1, 10, 2},    {4, 4, 10, 5}, {2, 7, 10, 7},  // an early stage again: not lowered
      {10, 10, 10, 10},                                // the last stage: stays at the last
      {7, 1, 10, 2},                                   // a chosen stage far ahead: one step only
      {3, 12, 10, 12},                                 // above the last already (from the file): left alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " " << c.reached);
    auto p = std::make_unique<Progress>();
    p->currentStage = c.current;
    p->reachedStage = c.reached;
    p->maxStage = c.maxStage;
    RecordStageClear(*p);
    EXPECT_EQ(p->reachedStage, c.wantReached);
    EXPECT_EQ(p->currentStage, c.current + 1);
  }
}

TEST(StageClear, NumbersOutsideTheTablesStoreNothing) {
  for (int32_t stageNumber : {0, kMaxStages, 65535}) {
    auto p = std::make_unique<Progress>();
    p->currentStage = stageNumber;
    p->timeCount = 1;
    p->stepCount = 1;
    RecordStageClear(*p);
    for (int32_t k = 0; k < kMaxStages; ++k) ASSERT_EQ(p->bestTimes[k], 359999u) << k;
  }
}

TEST(StageClear, LastStageStartIsCappedByTheLastStage) {
  auto p = std::make_unique<Progress>();
  p->maxStage = 10;
  for (auto [reached, want] : {std::pair{1, 1}, {7, 7}, {10, 10}, {14, 10}}) {
    p->reachedStage = reached;
    EXPECT_EQ(LastStageStart(*p), want) << reached;
  }
}

// A resumed game plays with the warps and the start camera of its own stage
// file, and with the layers and positions it was suspended with.
TEST(Resume, WarpsAndViewStartComeFromTheStageFile) {
  const std::string folder = testtemp::MakeFolder("vatt-resume");
  ASSERT_FALSE(folder.empty());
  const fs::path oldDir = fs::current_path();
  fs::current_path(folder);
  SetArchiveBase("");

  auto file = std::make_unique<Stage>();
  std::string error;
  ASSERT_EQ(CompileStageText("tileset 1\nview 3 2\nwarp 1 1 3 2\nwarp 3 2 1 1\n"
                             "map\n#####\n#@..#\n#...#\n#####\nend\n",
                             *file, &error),
            1)
      << error;
  auto writePacked = [](const char* name, const std::vector<uint8_t>& plain) {
    std::vector<uint8_t> packed;
    ASSERT_EQ(EncodePacked(plain, kPackedRun, &packed), 1);
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
  };
  writePacked("stage007.map.af", WriteStageFile(*file));
  // The suspended game's tile set: a 1 x 1 picture is enough.
  std::vector<uint8_t> bmp = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                              0,   0,   0,  1, 0, 0, 0, 1, 0, 0, 0,  1, 0, 24, 0};
  bmp.resize(58, 0);
  writePacked("part01.bmp.af", bmp);
  // The music already playing is asked for again and changes nothing.
  const std::string music = gMusicPlayer.currentName;

  // What the records file restored, over what an earlier stage left.
  for (int32_t i = 0; i < kGridCells; ++i) game.stage.objectTiles[i] = static_cast<uint8_t>(i % 7);
  game.stage.groundTiles[100] = 77;
  game.stage.playerX = 2;
  game.stage.playerY = 2;
  game.stage.viewX = 1;
  game.stage.viewY = 0;
  game.stage.stageWidth = 5;
  game.stage.stageHeight = 4;
  game.stage.tileSetNumber = 1;
  game.stage.warpCount = 9;
  game.stage.viewStartX = 40;
  game.progress.currentStage = 7;
  game.progress.stepCount = 12;
  game.progress.timeCount = 345;

  const int32_t initComplete = game.initComplete;
  game.initComplete = 1;  // as in the game, so a loader message would end it
  gMusicPlayer.currentName = "s00002.mpw2.af3";
  testing::internal::CaptureStderr();
  ResumeSuspendedStage(game);
  const std::string err = testing::internal::GetCapturedStderr();
  gMusicPlayer.currentName = music;
  game.initComplete = initComplete;
  bool quit = false;
  PlatformEvent e;
  while (PlatformPollEvent(&e)) quit = quit || e.type == kEventQuit;
  EXPECT_FALSE(quit) << err;
  fs::current_path(oldDir);
  fs::remove_all(folder);

  EXPECT_EQ(game.stage.warpCount, 2);
  EXPECT_EQ(game.stage.warps[0].fromX, 1);
  EXPECT_EQ(game.stage.warps[0].toX, 3);
  EXPECT_EQ(game.stage.warps[1].fromX, 3);
  EXPECT_EQ(game.stage.viewStartX, 3);
  EXPECT_EQ(game.stage.viewStartY, 2);
  EXPECT_EQ(game.stage.groundTiles[100], 77);
  EXPECT_EQ(game.stage.objectTiles[13], 13 % 7);
  EXPECT_EQ(game.stage.drawnObjects[13], 255);
  EXPECT_EQ(game.stage.playerX, 2);
  EXPECT_EQ(game.stage.playerY, 2);
  EXPECT_EQ(game.stage.viewX, 1);
  EXPECT_EQ(game.stage.tileSetNumber, 1);
  EXPECT_EQ(game.progress.stepCount, 12);
  EXPECT_EQ(game.progress.timeCount, 345u);
}

}  // namespace
