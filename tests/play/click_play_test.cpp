// Play by clicks through the game's own loop: the first stage cleared with
// clicks alone (a block clicked, then the cell it should go to), a click-push
// undone in one press, and the line the history keeps played again by the
// simulator; then clicks that come at bad moments.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../test_records.h"
#include "click_loop.h"
#include "play/attempt_history.h"
#include "play/click_play.h"
#include "play/line_moves.h"
#include "play/play_simulator.h"
#include "play/tile_codes.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string SolutionMoves(const std::string& path) {
  std::string moves;
  bool comment = false;
  for (char c : ReadFile(path)) {
    if (c == '\n') comment = false;
    if (c == '#') comment = true;
    if (!comment && (c == 'U' || c == 'D' || c == 'L' || c == 'R' || c == '.')) moves.push_back(c);
  }
  return moves;
}

// Plays clicks on `start`: each run of pushes as two clicks (the block, then
// where the run left it), the next click once the line before has ended and
// nothing moves. The history groups each line; after the line of run
// `undoAfter` the player undoes once, and the same two clicks come again.
struct ClickSession {
  std::vector<clickloop::PushRun> runs;
  int32_t undoAfter = -1;
  AttemptHistory history;
  ClickPlay clicks;
  std::vector<std::string> log;
  int32_t stepsBeforeUndo = -1, stepsAfterUndo = -1;

  int32_t Play(const Stage& start) {
    size_t next = 0;
    int32_t phase = 0;  // 0 click the block, 1 click the target, 2 the line runs
    bool undoPending = false, undone = false;
    clickloop::Run run;
    run.frames = 20000;
    run.history = &history;
    run.atRead = [&](const Stage& s, int64_t, int32_t* dx, int32_t* dy) {
      const bool still = s.moverCount == 0 && s.flyerCount == 0;
      if (phase < 2 && still && !clicks.ClickWaiting() && next < runs.size()) {
        const int32_t cell = phase == 0 ? runs[next].from : runs[next].to;
        clicks.Click(cell % kGridSize, cell / kGridSize);
      }
      const ClickRead read = clicks.AtRead(s, dx, dy);
      if (read.resolved) {
        log.push_back(std::to_string(read.result.outcome));
        if (read.result.outcome == kClickMarked) phase = 1;
        if (read.result.outcome == kClickPush) {
          history.BeginGroup();
          phase = 2;
        }
      }
      if (read.ended) {
        history.EndGroup();
        if (static_cast<int32_t>(next) == undoAfter && !undone) {
          undoPending = true;
          stepsBeforeUndo = progress.stepCount;
        } else {
          ++next;
        }
        phase = 0;
      }
      return read.step;
    };
    run.action = [&](int64_t) {
      if (!undoPending) return static_cast<int32_t>(kHistoryNone);
      undoPending = false;
      undone = true;
      return static_cast<int32_t>(kHistoryUndo);
    };
    const int32_t result = clickloop::Play(start, run);
    return result;
  }
};

TEST(ClickPlayTest, StageOneClearsByClicksAloneAndAClickPushIsOneUndo) {
  const std::string dir = std::string(VATT_SOURCE_DIR) + "/assets/stages/";
  auto start = clickloop::Compile(ReadFile(dir + "stage001.txt"));
  ASSERT_TRUE(start);
  ClickSession session;
  session.runs = clickloop::PushRuns(*start, SolutionMoves(dir + "stage001.sol"));
  ASSERT_GE(session.runs.size(), 2u);
  session.undoAfter = 0;
  ASSERT_EQ(session.Play(*start), kPlayCleared);
  // The first line was undone whole: back to no step at all.
  EXPECT_GT(session.stepsBeforeUndo, 0);
  // Every run was a mark and a push; the first twice.
  std::vector<std::string> want;
  for (size_t i = 0; i <= session.runs.size(); ++i) {
    want.push_back(std::to_string(kClickMarked));
    want.push_back(std::to_string(kClickPush));
  }
  EXPECT_EQ(session.log, want);
  // The line kept is that of the clicks, the undone one gone: the simulator
  // clears the stage with its moves and as many steps.
  const int32_t steps = progress.stepCount;
  const std::string moves = MovesOfLine(*session.history.StartStage(), session.history.StartSteps(),
                                        session.history.StartSpeed(), session.history.Segment());
  const SimulationResult keys = SimulateStage(*start, moves, 4);
  EXPECT_EQ(keys.cleared, 1);
  EXPECT_EQ(keys.steps, steps);
}

TEST(ClickPlayTest, TheUndoOfAClickPushTakesBackItsWholeLine) {
  auto start = clickloop::Compile(
      "map\n"
      "#######\n"
      "#@....#\n"
      "#.$...#\n"
      "#...x.#\n"
      "#..x..#\n"
      "#######\n"
      "end\n");
  ASSERT_TRUE(start);
  ClickSession session;
  session.runs = {{CellIndex(2, 2), CellIndex(4, 3)}};
  session.undoAfter = 0;
  session.Play(*start);
  EXPECT_EQ(session.stepsBeforeUndo, 6);                        // D, R R, U R, D: then the undo
  EXPECT_EQ(stage.objectTiles[CellIndex(4, 3)], kObjectBlock);  // the second time round
  EXPECT_EQ(session.log.size(), 4u);
}

// Clicks at bad moments: off the view, on a wall, a thousand between two
// reads, while a block slides; then a click on the character's own cell.
TEST(ClickPlayTest, BadClicksLeaveTheLoopConsistent) {
  auto start = clickloop::Compile(
      "map\n"
      "##########\n"
      "#@.$~~~~.#\n"
      "#........#\n"
      "#......x.#\n"
      "##########\n"
      "end\n");
  ASSERT_TRUE(start);
  CharacterMotion still;
  int32_t x = 0, y = 0;
  EXPECT_FALSE(StageCellAtPixel(*start, still, 500, 10, &x, &y));  // the panel
  EXPECT_FALSE(StageCellAtPixel(*start, still, -3, 10, &x, &y));
  EXPECT_TRUE(StageCellAtPixel(*start, still, 3 * 32 + 5, 32 + 31, &x, &y));
  EXPECT_EQ(x * 100 + y, 301);
  CharacterMotion scrolling;
  scrolling.scrollPixelX = 20;
  EXPECT_TRUE(StageCellAtPixel(*start, scrolling, 3 * 32 + 15, 40, &x, &y));
  EXPECT_EQ(x, 4);

  ClickPlay clicks;
  std::vector<ClickResult> results;
  AttemptHistory history;
  clickloop::Run run;
  run.history = &history;
  run.frames = 300;
  int32_t reads = 0;
  run.atRead = [&](const Stage& s, int64_t, int32_t* dx, int32_t* dy) {
    ++reads;
    if (reads == 1) clicks.Click(0, 0);    // the wall of the border
    if (reads == 2) clicks.Click(70, 70);  // beyond the stage
    if (reads == 3) {
      for (int32_t i = 0; i < 1000; ++i) clicks.Click(1 + i % 8, 1 + i % 3);
      clicks.Click(3, 1);  // the block: marked
    }
    if (reads == 4) clicks.Click(4, 1);                                                  // the ice: a push into it
    if (reads >= 6 && s.moverCount > 0 && clicks.Mark() == nullptr) clicks.Click(8, 2);  // while it slides
    if (reads == 40) clicks.Click(s.playerX, s.playerY);
    const ClickRead r = clicks.AtRead(s, dx, dy);
    if (r.resolved) results.push_back(r.result);
    return r.step;
  };
  clickloop::Play(*start, run);
  ASSERT_GE(results.size(), 5u);
  EXPECT_EQ(results[0].outcome, kClickRefused);
  EXPECT_EQ(results[1].outcome, kClickRefused);
  EXPECT_EQ(results[2].outcome, kClickMarked);
  EXPECT_EQ(results[3].outcome, kClickPush);
  EXPECT_TRUE(results[3].ruleEnd);
  EXPECT_EQ(results[3].pushes, 1);
  // The block slid over the ice; the walk after it, made while it slid,
  // stopped whole or arrived, and only the character's own cell is left to
  // click.
  EXPECT_EQ(stage.objectTiles[CellIndex(8, 1)], kObjectBlock);
  EXPECT_EQ(results.back().outcome, kClickStays);
  EXPECT_EQ(stage.moverCount, 0);
  EXPECT_FALSE(clicks.LineActive());
}

}  // namespace
