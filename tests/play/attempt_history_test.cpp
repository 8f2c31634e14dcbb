// Undo, redo and restart through the real play loop: the history re-runs the
// frame cycle, so after any mix of steps, undos, redos and restarts the stage
// must be exactly what playing the line that remains gives, played straight
// through by the same loop.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../test_records.h"
#include "play/attempt_history.h"
#include "play/play_services.h"
#include "play/play_stage.h"
#include "play/stage.h"
#include "play/tile_codes.h"
#include "play/tile_rules.h"
#include "stage/stage_file_format.h"
#include "stage/stage_text.h"

namespace {

// What the play loop's services answer, frame by frame.
struct Driver {
  std::function<int32_t(bool blocksMoving, int32_t* dx, int32_t* dy)> direction;
  std::function<int32_t()> action;  // asked between frames
  std::function<uint32_t()> workTime = [] { return 0u; };
  std::function<int32_t()> loggedSpeed;  // null: the loop adapts the speed
  int64_t frames = 0;
  int64_t stopAfter = 100000;
  std::vector<std::string> trace;
  std::function<void(int32_t action)> afterAction;  // right after an undo, redo or restart
  // Hold nothing while steps are undone and not redone, so that the waiting
  // frames take no new step (which would drop what can be redone).
  bool holdWhileUndone = false;
  int32_t undone = 0;
};
Driver* driver = nullptr;

// The services answer as the driver in force says.
struct DriverServices : PlayServices {
  int32_t ReadDirection(const Stage&, bool moving, int32_t* dx, int32_t* dy) override {
    if (driver->holdWhileUndone && driver->undone > 0) {
      *dx = *dy = 0;
      return kDirectionHeld;
    }
    return driver->direction(moving, dx, dy);
  }
  int32_t PlayAction(const CharacterMotion&) override { return driver->action ? driver->action() : kHistoryNone; }
  int32_t FrameDone() override { return ++driver->frames >= driver->stopAfter ? 1 : 0; }
  uint32_t ElapsedSince(uint32_t& stamp, int32_t) override {
    const uint32_t t = driver->workTime();
    stamp += t;
    return t;
  }
  bool LoggedSpeed(int32_t* speed) override {
    if (!driver->loggedSpeed) return false;
    *speed = driver->loggedSpeed();
    return true;
  }
  void TraceAction(int32_t action, const Progress& p) override {
    const char* name = action == kHistoryUndo ? "undo" : action == kHistoryRedo ? "redo" : "restart";
    driver->trace.push_back(std::string(name) + " steps=" + std::to_string(p.stepCount));
    if (action == kHistoryUndo) ++driver->undone;
    if (action == kHistoryRedo) --driver->undone;
    if (driver->afterAction) driver->afterAction(action);
  }
};

// The stage, the character's motion and the step count at one moment.
struct Snapshot {
  std::unique_ptr<Stage> stage;
  CharacterMotion motion;
  int32_t steps = 0;
  void Take(const CharacterMotion& m) {
    stage = std::make_unique<Stage>(::stage);
    motion = m;
    steps = progress.stepCount;
  }
};

// Everything of the stage and the character that play carries.
void ExpectSameState(const Stage& a, const CharacterMotion& ma, const Stage& b, const CharacterMotion& mb,
                     const std::string& where) {
  EXPECT_EQ(WriteStageFile(a), WriteStageFile(b)) << where;
  EXPECT_EQ(std::memcmp(a.groundTiles, b.groundTiles, kGridCells), 0) << where;
  EXPECT_EQ(std::memcmp(a.objectTiles, b.objectTiles, kGridCells), 0) << where;
  EXPECT_EQ(a.playerX, b.playerX) << where;
  EXPECT_EQ(a.playerY, b.playerY) << where;
  EXPECT_EQ(a.playerFrame, b.playerFrame) << where;
  EXPECT_EQ(a.viewX, b.viewX) << where;
  EXPECT_EQ(a.viewY, b.viewY) << where;
  EXPECT_EQ(a.fastTimer, b.fastTimer) << where;
  EXPECT_EQ(a.slowTimer, b.slowTimer) << where;
  EXPECT_EQ(a.animPhase, b.animPhase) << where;
  ASSERT_EQ(a.moverCount, b.moverCount) << where;
  for (int32_t i = 0; i < a.moverCount; ++i) {
    const Mover &x = a.movers[i], &y = b.movers[i];
    EXPECT_TRUE(x.fromX == y.fromX && x.fromY == y.fromY && x.toX == y.toX && x.toY == y.toY &&
                x.offsetX == y.offsetX && x.offsetY == y.offsetY && x.stepX == y.stepX && x.stepY == y.stepY &&
                x.sink == y.sink && x.sinkTarget == y.sinkTarget && x.sinkStep == y.sinkStep && x.landed == y.landed)
        << where << " mover " << i;
  }
  ASSERT_EQ(a.flyerCount, b.flyerCount) << where;
  for (int32_t i = 0; i < a.flyerCount; ++i) {
    const Flyer &x = a.flyers[i], &y = b.flyers[i];
    EXPECT_TRUE(x.fromX == y.fromX && x.fromY == y.fromY && x.x == y.x && x.y == y.y && x.offsetX == y.offsetX &&
                x.offsetY == y.offsetY && x.stepX == y.stepX && x.stepY == y.stepY && x.sink == y.sink &&
                x.sinkTarget == y.sinkTarget && x.sinkStep == y.sinkStep && x.carried == y.carried)
        << where << " flyer " << i;
  }
  EXPECT_TRUE(ma.moveX == mb.moveX && ma.moveY == mb.moveY && ma.moving == mb.moving &&
              ma.stepPixelX == mb.stepPixelX && ma.stepPixelY == mb.stepPixelY && ma.scrollStepX == mb.scrollStepX &&
              ma.scrollStepY == mb.scrollStepY && ma.scrollPixelX == mb.scrollPixelX &&
              ma.scrollPixelY == mb.scrollPixelY && ma.facing == mb.facing && ma.walkPhase == mb.walkPhase &&
              ma.speed == mb.speed)
      << where << " motion";
}

class AttemptHistoryTest : public testing::Test {
 protected:
  void SetUp() override {
    driver = &driver_;
    services_.startSpeed = 4;
    services_.adaptSpeed = false;
    services_.history = &history_;
    progress.stepCount = 0;
    progress.timeCount = 0;
  }
  void TearDown() override { driver = nullptr; }

  // The live attempt, played by the loop with the test's services.
  int32_t Play() { return PlayStage(stage, motion_, progress, services_); }

  void Compile(const std::string& text) {
    std::string error;
    ASSERT_EQ(CompileStageText(text, stage, &error), 1) << error;
    stage.Reset();
    stage.SetView(15, 15, 0, 0);
    stage.PlaceCamera();
    start_ = std::make_unique<Stage>(stage);
  }

  // The line in effect played straight through by the play loop itself (no
  // history): its reads in order, its speeds frame by frame, from the start.
  // Leaves the result in `stage` and straightMotion_.
  int32_t PlayStraight(const std::vector<LineEntry>& segment, int32_t startSpeed, int32_t startSteps) {
    std::vector<uint8_t> reads;
    for (const LineEntry& e : segment)
      if (e.read != kNoRead) reads.push_back(e.read);
    size_t nextRead = 0, frame = 0;
    Driver straight;
    straight.direction = [&](bool, int32_t* dx, int32_t* dy) {
      if (nextRead >= reads.size()) return kDirectionStop;
      DirectionOfRead(reads[nextRead++], dx, dy);
      return kDirectionHeld;
    };
    straight.loggedSpeed = [&] { return static_cast<int32_t>(segment[frame++].speed); };
    straight.stopAfter = static_cast<int64_t>(segment.size());
    Driver* keep = driver;
    driver = &straight;
    DriverServices services;
    services.startSpeed = startSpeed;
    services.adaptSpeed = false;
    stage = *start_;
    progress.stepCount = startSteps;
    progress.timeCount = 0;
    const int32_t result = segment.empty() ? kPlayStopped : PlayStage(stage, straightMotion_, progress, services);
    if (segment.empty()) {
      PlayLoop loop;
      PlaySetUp(stage, straightMotion_, loop, startSpeed);
    }
    driver = keep;
    EXPECT_EQ(nextRead, reads.size()) << "every read of the line was taken";
    return result;
  }

  // Plays the live attempt, then the line in effect straight through, and
  // compares the two.
  void ExpectLiveEqualsStraight(const std::string& where) {
    auto live = std::make_unique<Stage>(stage);
    const CharacterMotion liveMotion = motion_;
    const int32_t liveSteps = progress.stepCount;
    PlayStraight(history_.Segment(), 4, 0);
    ExpectSameState(*live, liveMotion, stage, straightMotion_, where);
    EXPECT_EQ(liveSteps, progress.stepCount) << where;
    stage = *live;
  }

  Driver driver_;
  CharacterMotion motion_, straightMotion_;
  AttemptHistory history_;
  std::unique_ptr<Stage> start_;
  DriverServices services_;
};

// A room with ice, rubber and a hole, so that pushed blocks slide on after
// the character's step has ended.
const char* kIceRoom =
    "map\n"
    "##########\n"
    "#........#\n"
    "#.$~~~~~R#\n"
    "#........#\n"
    "#..@.....#\n"
    "#..$.....#\n"
    "#..~.....#\n"
    "#..~....x#\n"
    "##########\n"
    "end\n";

// Scripted reads: one letter per idle read ('.' nothing), then nothing.
std::function<int32_t(bool, int32_t*, int32_t*)> Letters(const std::string& letters) {
  auto next = std::make_shared<size_t>(0);
  return [letters, next](bool, int32_t* dx, int32_t* dy) {
    *dx = *dy = 0;
    if (*next < letters.size()) {
      const char c = letters[(*next)++];
      *dx = c == 'L' ? -1 : c == 'R' ? 1 : 0;
      *dy = c == 'U' ? -1 : c == 'D' ? 1 : 0;
    }
    return kDirectionHeld;
  };
}

// Actions on given frames (1-based, asked after the frame).
std::function<int32_t()> ActionsAt(const std::vector<std::pair<int64_t, int32_t>>& plan) {
  return [plan] {
    for (const auto& p : plan)
      if (p.first == driver->frames) return p.second;
    return static_cast<int32_t>(kHistoryNone);
  };
}

TEST_F(AttemptHistoryTest, UndoGoesBackToTheStartOfTheLastStepEvenMidStep) {
  Compile(kIceRoom);
  // At speed 4 a step takes 8 frames; frame 1 never reads. The second step
  // (begun on frame 10) is undone on frame 13, half-way.
  driver_.direction = Letters("RR");
  driver_.action = ActionsAt({{13, kHistoryUndo}});
  driver_.stopAfter = 14;
  Play();
  EXPECT_EQ(stage.playerX, 4);
  EXPECT_EQ(motion_.moving, 0);
  EXPECT_EQ(progress.stepCount, 1);
  EXPECT_EQ(driver_.trace, (std::vector<std::string>{"undo steps=1"}));
  EXPECT_EQ(history_.Position(), 10);  // the 9 frames before the step began, 1 since
  EXPECT_TRUE(history_.CanRedo());
  ExpectLiveEqualsStraight("after the undo");
}

TEST_F(AttemptHistoryTest, UndosThenRedosReturnExactlyWhereTheAttemptWas) {
  Compile(kIceRoom);
  history_.SetCheckpointInterval(7);
  // Push the lower block down the ice, walk about, push the upper block right
  // into the rubber; on frame 59 (blocks still sliding) undo four times, then
  // redo four times.
  driver_.direction = Letters("DUUUURD.....");
  driver_.holdWhileUndone = true;
  Snapshot before, after;
  driver_.action = [&] {
    const int64_t f = driver->frames;
    if (f == 59) before.Take(motion_);
    if (f >= 59 && f < 63) return static_cast<int32_t>(kHistoryUndo);
    if (f >= 63 && f < 67) return static_cast<int32_t>(kHistoryRedo);
    return static_cast<int32_t>(kHistoryNone);
  };
  driver_.afterAction = [&](int32_t) { after.Take(motion_); };
  driver_.stopAfter = 70;
  Play();
  ASSERT_TRUE(before.stage && after.stage);
  ASSERT_EQ(driver_.trace.size(), 8u);
  EXPECT_EQ(driver_.trace[3], "undo steps=3");
  EXPECT_EQ(driver_.trace.back(), "redo steps=" + std::to_string(before.steps));
  ExpectSameState(*before.stage, before.motion, *after.stage, after.motion, "four undos, four redos");
  EXPECT_EQ(after.steps, before.steps);
  EXPECT_FALSE(history_.CanRedo());
  ExpectLiveEqualsStraight("after the redos");
}

TEST_F(AttemptHistoryTest, ANewStepDropsTheRedoTailButWaitingDoesNot) {
  Compile(kIceRoom);
  driver_.direction = Letters("RRR");
  driver_.action = ActionsAt({{30, kHistoryUndo}, {40, kHistoryUndo}});
  driver_.stopAfter = 45;
  Play();
  // Two undos from three steps; the waiting frames after them take no step.
  EXPECT_EQ(progress.stepCount, 1);
  EXPECT_TRUE(history_.CanRedo());
  ExpectLiveEqualsStraight("undone, waiting");

  // A new step after the undo: nothing left to redo.
  driver_ = Driver{};
  Compile(kIceRoom);
  progress.stepCount = 0;
  driver_.direction = Letters("RRR......L");
  driver_.action = ActionsAt({{30, kHistoryUndo}});
  driver_.stopAfter = 60;
  Play();
  EXPECT_FALSE(history_.CanRedo());
  EXPECT_EQ(stage.playerX, 4);  // R, R, then L after the third R was undone
  EXPECT_EQ(progress.stepCount, 3);
  ExpectLiveEqualsStraight("a new step after the undo");
}

// The clock of an attempt counts from its last restart, as the replay of its
// line does: a restart sets it to 0; undone back over, the restart gives back
// the time it took away; redone, it takes it away again.
TEST_F(AttemptHistoryTest, RestartIsOneUndoAwayAndTheClockCountsFromIt) {
  Compile(kIceRoom);
  driver_.direction = Letters("DDRR");
  Snapshot before, restarted, undone;
  uint32_t timeAtRestart = 0, timeBeforeUndo = 0, timeBeforeRedo = 0, timeUndone = 0, timeRedone = 0;
  driver_.action = [&] {
    if (driver->frames == 49) {
      before.Take(motion_);
      timeAtRestart = progress.timeCount;
      return static_cast<int32_t>(kHistoryRestart);
    }
    if (driver->frames == 55) {
      timeBeforeUndo = progress.timeCount;
      return static_cast<int32_t>(kHistoryUndo);
    }
    if (driver->frames == 58) {
      timeBeforeRedo = progress.timeCount;
      return static_cast<int32_t>(kHistoryRedo);
    }
    return static_cast<int32_t>(kHistoryNone);
  };
  driver_.afterAction = [&](int32_t action) {
    if (action == kHistoryRestart) {
      restarted.Take(motion_);
      EXPECT_EQ(progress.timeCount, 0u);  // counted from the restart
    } else if (action == kHistoryUndo) {
      undone.Take(motion_);
      timeUndone = progress.timeCount;
    } else {
      timeRedone = progress.timeCount;
    }
  };
  driver_.stopAfter = 60;
  Play();
  EXPECT_EQ(driver_.trace, (std::vector<std::string>{"restart steps=0", "undo steps=4", "redo steps=0"}));
  // Restarted: the stage as the attempt began, the set-up made again.
  ASSERT_TRUE(restarted.stage && undone.stage);
  EXPECT_EQ(WriteStageFile(*restarted.stage), WriteStageFile(*start_));
  EXPECT_EQ(restarted.motion.speed, 4);
  // Undo right after it (the frames since held nothing): back where it was,
  // the clock again from the attempt's start, the frames since the restart
  // included.
  ExpectSameState(*before.stage, before.motion, *undone.stage, undone.motion, "undo of the restart");
  EXPECT_EQ(undone.steps, 4);
  EXPECT_GT(timeBeforeUndo, 0u);
  EXPECT_EQ(timeUndone, timeAtRestart + timeBeforeUndo);
  // Redone: from the restart again, undone play included.
  EXPECT_EQ(timeRedone, timeBeforeRedo - timeAtRestart);
  EXPECT_GT(timeRedone, timeBeforeUndo);
  ExpectLiveEqualsStraight("after the redone restart");
}

TEST_F(AttemptHistoryTest, NothingToUndoOrRedoChangesNothing) {
  Compile(kIceRoom);
  driver_.direction = Letters("");
  driver_.action = ActionsAt({{3, kHistoryUndo}, {4, kHistoryRedo}});
  driver_.stopAfter = 6;
  Play();
  EXPECT_TRUE(driver_.trace.empty());
  EXPECT_EQ(history_.Position(), 6);
}

// A click's walk or push: its steps are one undo and one redo; a key's step
// before and after it stays one undo each, and a group in which no step was
// taken leaves nothing to undo.
TEST_F(AttemptHistoryTest, AGroupOfStepsIsOneUndoAndOneRedo) {
  Compile(kIceRoom);
  // Reads: R by key, then D D R as one group, an empty group, L by key.
  const std::string letters = "RDDRL";
  auto read = std::make_shared<size_t>(0);
  driver_.direction = [&, read](bool, int32_t* dx, int32_t* dy) {
    *dx = *dy = 0;
    if (*read == 1) history_.BeginGroup();
    if (*read == 4) {
      history_.EndGroup();
      history_.BeginGroup();
      history_.EndGroup();
    }
    if (*read < letters.size()) {
      const char c = letters[(*read)++];
      *dx = c == 'L' ? -1 : c == 'R' ? 1 : 0;
      *dy = c == 'U' ? -1 : c == 'D' ? 1 : 0;
    }
    return kDirectionHeld;
  };
  driver_.holdWhileUndone = true;
  Snapshot afterAll, afterGroup, redone;
  driver_.action = [&] {
    const int64_t f = driver->frames;
    if (f == 60) afterAll.Take(motion_);
    if (f == 60 || f == 61) return static_cast<int32_t>(kHistoryUndo);
    if (f == 62 || f == 63) return static_cast<int32_t>(kHistoryRedo);
    return static_cast<int32_t>(kHistoryNone);
  };
  driver_.afterAction = [&](int32_t action) {
    if (action == kHistoryRedo && driver->frames == 62) afterGroup.Take(motion_);
    if (action == kHistoryRedo && driver->frames == 63) redone.Take(motion_);
  };
  driver_.stopAfter = 66;
  Play();
  EXPECT_EQ(driver_.trace, (std::vector<std::string>{"undo steps=4", "undo steps=1", "redo steps=4", "redo steps=5"}));
  ASSERT_TRUE(afterAll.stage && afterGroup.stage && redone.stage);
  EXPECT_EQ(afterGroup.stage->playerX, 5);
  EXPECT_EQ(afterGroup.stage->playerY, 6);
  ExpectSameState(*afterAll.stage, afterAll.motion, *redone.stage, redone.motion, "undone and redone");
  ExpectLiveEqualsStraight("after the group's redo");
}

// ---- the property: random lines on random stages ---------------------------

// A random closed room of every kind of ground and object, with warps.
void RandomStage(std::mt19937& rng, Stage& s) {
  std::memset(s.groundTiles, 1, kGridCells);
  std::memset(s.objectTiles, 0, kGridCells);
  std::memset(s.extraTiles, 0, kGridCells);
  static const uint8_t kGrounds[] = {0,  0,  0,  0,  0,  0,  1,  3,  4,  5,  6,  7,  7,  7,  10, 10, 21, 22, 30, 30,
                                     39, 40, 44, 52, 60, 68, 77, 80, 81, 82, 82, 83, 92, 97, 0,  0,  7,  30, 0,  0};
  static const uint8_t kObjects[] = {1, 1, 1, 2, 3, 4, 5, 6, 7, 7, 9, 10, 11, 11};
  const int size = 6 + static_cast<int>(rng() % 11);  // 6..16 cells inside the walls
  for (int y = 1; y <= size; ++y) {
    for (int x = 1; x <= size; ++x) {
      const uint8_t g = kGrounds[rng() % sizeof kGrounds];
      s.groundTiles[CellIndex(x, y)] = g;
      if (g != 1 && rng() % 5 == 0) s.objectTiles[CellIndex(x, y)] = kObjects[rng() % sizeof kObjects];
    }
  }
  s.playerX = 1 + static_cast<int32_t>(rng() % size);
  s.playerY = 1 + static_cast<int32_t>(rng() % size);
  s.groundTiles[CellIndex(s.playerX, s.playerY)] = 0;
  s.objectTiles[CellIndex(s.playerX, s.playerY)] = 0;
  s.groundTiles[CellIndex(size, size)] = 30;  // a goal no block starts on
  s.objectTiles[CellIndex(size, size)] = 0;
  s.warpCount = static_cast<uint8_t>(rng() % 4);
  for (int w = 0; w < s.warpCount; ++w) {
    s.warps[w].fromX = static_cast<uint8_t>(1 + rng() % size);
    s.warps[w].fromY = static_cast<uint8_t>(1 + rng() % size);
    s.warps[w].toX = static_cast<uint8_t>(1 + rng() % size);
    s.warps[w].toY = static_cast<uint8_t>(1 + rng() % size);
  }
  s.stageWidth = s.stageHeight = size + 2;
  s.viewStartX = s.viewStartY = 0;
  s.tileSetNumber = 0;
}

TEST_F(AttemptHistoryTest, RandomLinesOnRandomStagesEqualTheirLinePlayedStraight) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    RandomStage(rng, stage);
    stage.Reset();
    stage.SetView(15, 15, 0, 0);
    stage.PlaceCamera();
    start_ = std::make_unique<Stage>(stage);
    history_.Clear();
    history_.SetCheckpointInterval(1 + static_cast<int64_t>(rng() % 40));
    driver_ = Driver{};
    // Mostly held directions, some waiting; now and then undo in bursts,
    // redo, restart; the frame time wanders so that the speed adapts.
    // After an undo the player often waits a while, so redo has a chance.
    auto quiet = std::make_shared<int>(0);
    driver_.afterAction = [&rng, quiet](int32_t action) {
      if (action == kHistoryUndo && rng() % 2 == 0) *quiet = static_cast<int>(rng() % 40);
    };
    // Now and then a run of steps is one group (a click's line).
    driver_.direction = [this, &rng, quiet](bool, int32_t* dx, int32_t* dy) {
      *dx = *dy = 0;
      const uint32_t g = rng() % 16;
      if (g == 0) history_.BeginGroup();
      if (g == 1) history_.EndGroup();
      if (*quiet > 0) {
        --*quiet;
        return kDirectionHeld;
      }
      const uint32_t r = rng() % 10;
      if (r < 2) *dy = -1;
      if (r >= 2 && r < 4) *dy = 1;
      if (r >= 4 && r < 6) *dx = -1;
      if (r >= 6 && r < 8) *dx = 1;
      if (r == 8) *dx = 1, *dy = -1;
      return kDirectionHeld;
    };
    auto burst = std::make_shared<int>(0);
    driver_.action = [&rng, burst] {
      if (*burst > 0) {
        --*burst;
        return static_cast<int32_t>(kHistoryUndo);
      }
      const uint32_t r = rng() % 200;
      if (r < 4) *burst = static_cast<int>(rng() % 6);
      if (r < 8) return static_cast<int32_t>(kHistoryUndo);
      if (r < 20) return static_cast<int32_t>(kHistoryRedo);
      if (r == 20) return static_cast<int32_t>(kHistoryRestart);
      return static_cast<int32_t>(kHistoryNone);
    };
    driver_.workTime = [&rng] { return static_cast<uint32_t>(rng() % 40); };
    driver_.stopAfter = 300 + static_cast<int64_t>(rng() % 900);
    services_.adaptSpeed = true;
    services_.startSpeed = 1;
    progress.stepCount = 0;
    const int32_t result = Play();

    auto live = std::make_unique<Stage>(stage);
    const CharacterMotion liveMotion = motion_;
    const int32_t liveSteps = progress.stepCount;
    const int32_t straight = PlayStraight(history_.Segment(), 1, 0);
    const std::string where = "seed " + std::to_string(seed);
    ExpectSameState(*live, liveMotion, stage, straightMotion_, where);
    EXPECT_EQ(liveSteps, progress.stepCount) << where;
    if (result == kPlayCleared) {
      EXPECT_TRUE(StageCleared(stage)) << where;
    } else {
      EXPECT_EQ(straight, kPlayStopped) << where;
    }
    if (HasFailure()) break;
  }
}

// The shipped stages, their solutions played with undo bursts that are
// redone at once: each still clears with the solution's steps.
TEST_F(AttemptHistoryTest, ShippedSolutionsSurviveUndoAndRedo) {
  const std::string dir = std::string(VATT_SOURCE_DIR) + "/assets/stages";
  DIR* d = opendir(dir.c_str());
  ASSERT_NE(d, nullptr);
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".txt") == 0) names.push_back(n.substr(0, n.size() - 4));
  }
  closedir(d);
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    std::ifstream text(dir + "/" + name + ".txt"), sol(dir + "/" + name + ".sol");
    std::stringstream t, s;
    t << text.rdbuf();
    s << sol.rdbuf();
    std::string moves;
    bool comment = false;
    for (char c : s.str()) {
      if (c == '\n') comment = false;
      if (c == '#') comment = true;
      if (!comment && (c == 'U' || c == 'D' || c == 'L' || c == 'R' || c == '.')) moves.push_back(c);
    }
    if (moves.empty()) continue;
    Compile(t.str());
    history_.Clear();
    history_.SetCheckpointInterval(64);
    driver_ = Driver{};
    // The solution's letters as the script harness hands them out: '.'
    // holds nothing while blocks move.
    auto next = std::make_shared<size_t>(0);
    driver_.direction = [moves, next](bool blocksMoving, int32_t* dx, int32_t* dy) {
      *dx = *dy = 0;
      while (*next < moves.size()) {
        const char c = moves[*next];
        if (c == '.') {
          if (blocksMoving) return kDirectionHeld;
          ++*next;
          continue;
        }
        ++*next;
        *dx = c == 'L' ? -1 : c == 'R' ? 1 : 0;
        *dy = c == 'U' ? -1 : c == 'D' ? 1 : 0;
        return kDirectionHeld;
      }
      return kDirectionHeld;
    };
    // Every 97 frames up to three undos, then as many redos.
    driver_.holdWhileUndone = true;
    driver_.action = [this] {
      const int64_t k = driver->frames % 97;
      if (driver->frames > 97 && k < 3 && history_.CanUndo()) return static_cast<int32_t>(kHistoryUndo);
      if (k >= 3 && driver->undone > 0) return static_cast<int32_t>(kHistoryRedo);
      return static_cast<int32_t>(kHistoryNone);
    };
    driver_.stopAfter = 200000;
    progress.stepCount = 0;
    EXPECT_EQ(Play(), kPlayCleared) << name;
    int32_t want = 0;
    for (char c : moves)
      if (c != '.') ++want;
    EXPECT_EQ(progress.stepCount, want) << name;
    EXPECT_FALSE(driver_.trace.empty()) << name;
  }
}

}  // namespace
