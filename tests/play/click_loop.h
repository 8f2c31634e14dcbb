// Mouse play in the tests: the game's own play loop on the global stage with
// inert services, a click's line handed to the idle reads as the game hands
// it, and the slow checks that the plans are held against.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../test_records.h"
#include "play/attempt_history.h"
#include "play/click_line.h"
#include "play/click_play.h"
#include "play/line_runner.h"
#include "play/play_services.h"
#include "play/play_stage.h"
#include "play/stage.h"
#include "play/tile_rules.h"
#include "play/walk_plan.h"
#include "stage/stage_text.h"

namespace clickloop {

// A stage text compiled and set up as the game does before its play loop.
inline std::unique_ptr<Stage> Compile(const std::string& text) {
  auto s = std::make_unique<Stage>();
  std::string error;
  if (CompileStageText(text, *s, &error) != 1) return nullptr;
  PrepareStageStart(*s, 0);
  return s;
}

// One step tried the slow way: the character rules and the leaving rules on
// a copy of the stage, the character put at `from`. Walking alone: the rules
// let the step start, it pushes nothing and follows no block, nothing breaks
// behind, and no moving block is heading for the cell. Returns the cell
// entered, -1 when the step is no walk.
inline int32_t SlowWalkStep(const Stage& s, int32_t from, int32_t d) {
  auto w = std::make_unique<Stage>(s);
  w->playerX = from % kGridSize;
  w->playerY = from / kGridSize;
  CharacterMotion m;
  m.speed = 4;
  m.moving = 1;
  m.moveX = kWalkDx[d];
  m.moveY = kWalkDy[d];
  CharacterRules(*w, m);
  const int32_t tx = w->playerX + kWalkDx[d], ty = w->playerY + kWalkDy[d];
  if (m.moving != 1 || w->moverCount != s.moverCount || !InGrid(tx, ty)) return -1;
  const int32_t t = CellIndex(tx, ty);
  if (w->objectTiles[t] != 0) return -1;
  LeavingRules(*w, m);
  if (std::memcmp(w->groundTiles, s.groundTiles, kGridCells) != 0) return -1;
  for (int32_t i = 0; i < s.moverCount; ++i) {
    if (CellIndex(s.movers[i].toX, s.movers[i].toY) == t) return -1;
  }
  return t;
}

// Breadth-first over SlowWalkStep from the character's cell: the fewest
// steps to every cell, -1 where no walk reaches.
inline std::vector<int32_t> SlowWalkDistances(const Stage& s) {
  std::vector<int32_t> dist(kGridCells, -1);
  std::vector<int32_t> queue{CellIndex(s.playerX, s.playerY)};
  dist[static_cast<size_t>(queue[0])] = 0;
  for (size_t i = 0; i < queue.size(); ++i) {
    for (int32_t d = 0; d < 4; ++d) {
      const int32_t t = SlowWalkStep(s, queue[i], d);
      if (t < 0 || dist[static_cast<size_t>(t)] >= 0) continue;
      dist[static_cast<size_t>(t)] = dist[static_cast<size_t>(queue[i])] + 1;
      queue.push_back(t);
    }
  }
  return dist;
}

// The play loop run on `start` (into the global stage) at speed 4. At every
// idle read, `atRead` sees the stage as the read does and may hand out a
// direction (true); it is also told how many frames have run. The run ends
// after `frames` frames or when the stage is cleared.
struct Run {
  std::function<bool(const Stage& s, int64_t frame, int32_t* dx, int32_t* dy)> atRead;
  std::function<int32_t(int64_t frame)> action;  // history actions between frames
  int64_t frames = 2000;
  AttemptHistory* history = nullptr;

  int64_t frame = 0;
  int32_t result = kPlayStopped;
  const CharacterMotion* motion = nullptr;  // the character's, while the run plays
};

// The services of a run: its reads, its frame limit and its history actions.
struct RunServices : PlayServices {
  explicit RunServices(Run& run) : run_(run) {
    startSpeed = 4;
    adaptSpeed = false;
    history = run.history;
  }
  int32_t ReadDirection(const Stage& s, bool, int32_t* dx, int32_t* dy) override {
    *dx = *dy = 0;
    if (run_.atRead) run_.atRead(s, run_.frame, dx, dy);
    return kDirectionHeld;
  }
  int32_t FrameDone() override { return ++run_.frame >= run_.frames ? 1 : 0; }
  int32_t PlayAction(const CharacterMotion&) override { return run_.action ? run_.action(run_.frame) : kHistoryNone; }

 private:
  Run& run_;
};

inline int32_t Play(const Stage& start, Run& run) {
  CharacterMotion motion;
  RunServices services(run);
  run.motion = &motion;
  stage = start;
  progress.stepCount = 0;
  progress.timeCount = 0;
  run.result = PlayStage(stage, motion, progress, services);
  return run.result;
}

// The pushes of a line of moves (U D L R, '.' waits while blocks move),
// block by block: where a block stood when a run of pushes of it began and
// where the run left it.
struct PushRun {
  int32_t from = -1, to = -1;
};
inline std::vector<PushRun> PushRuns(const Stage& start, const std::string& moves) {
  std::vector<PushRun> runs;
  size_t next = 0;
  Run run;
  run.frames = 100000;
  run.atRead = [&](const Stage& s, int64_t, int32_t* dx, int32_t* dy) {
    while (next < moves.size() && moves[next] == '.') {
      if (s.moverCount > 0 || s.flyerCount > 0) return false;
      ++next;
    }
    if (next >= moves.size()) return false;
    const int32_t d = WalkDirectionOf(moves[next++]);
    const int32_t t = WalkNeighbour(CellIndex(s.playerX, s.playerY), d);
    if (t >= 0 && s.objectTiles[t] != 0) {
      const int32_t to = WalkNeighbour(t, d);
      if (!runs.empty() && runs.back().to == t) {
        runs.back().to = to;
      } else {
        runs.push_back(PushRun{t, to});
      }
    }
    *dx = kWalkDx[d];
    *dy = kWalkDy[d];
    return true;
  };
  Play(start, run);
  return runs;
}

// The script lines (the game's script commands) that play the runs from
// `from` on (`count` of them, or all) by clicks: for each, the block
// clicked, then where the run leaves it, at the points of the 640 x 480
// picture where the camera shows those cells then, and a wait for the line
// to be walked. The runs before `from` are played first (by clicks too), so
// that the camera and the stage stand as the game will have them. Empty
// when a click does not do what the run needs.
inline std::string ClickScript(const Stage& start, const std::vector<PushRun>& runs, size_t from, size_t count) {
  const size_t end = std::min(runs.size(), count == 0 ? runs.size() : from + count);
  std::string script;
  size_t next = 0;
  int32_t phase = 0;  // 0 click the block, 1 click the target, 2 the line runs
  bool failed = false;
  ClickPlay clicks;
  Run run;
  run.frames = 200000;
  run.atRead = [&](const Stage& s, int64_t, int32_t* dx, int32_t* dy) {
    if (phase < 2 && next < end && !clicks.ClickWaiting() && s.moverCount == 0 && s.flyerCount == 0) {
      const int32_t cell = phase == 0 ? runs[next].from : runs[next].to;
      const int32_t x = cell % kGridSize, y = cell / kGridSize;
      clicks.Click(x, y);
      if (next >= from) {
        const int32_t px = s.viewLeft + (x - s.viewX) * 32 + 16, py = s.viewTop + (y - s.viewY) * 32 + 16;
        script += "mouse-move " + std::to_string(px) + " " + std::to_string(py) + "\nmouse-down left\nmouse-up left\n";
      }
    }
    const ClickRead read = clicks.AtRead(s, dx, dy);
    if (read.resolved) {
      const ClickResult& r = read.result;
      const bool wanted = phase == 0 ? r.outcome == kClickMarked : r.outcome == kClickPush;
      failed = failed || !wanted;
      // (The event quoted, so that its last number is not taken for a limit.)
      const std::string cell = std::to_string(r.x) + " " + std::to_string(r.y);
      if (next >= from && phase == 0) script += "wait-for \"click " + cell + "\" 1000\n";
      if (next >= from && phase == 1) {
        // At the game's slowest walking speed a step takes 16 frames.
        script += "wait-for \"push-to " + cell + "\" 1000\nwait " + std::to_string(r.steps * 16 + 60) + "\n";
      }
      phase = wanted ? phase + 1 : 0;
      if (!wanted) ++next;
    }
    if (read.ended) {
      phase = 0;
      ++next;
    }
    if (next >= end || failed) run.frames = run.frame + 1;
    return read.step;
  };
  // The last line may clear the stage before a read sees it end.
  if (Play(start, run) == kPlayCleared && phase == 2) ++next;
  return failed || next < end ? std::string() : script;
}

}  // namespace clickloop
