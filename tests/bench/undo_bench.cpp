// One undo, and one redo, at the end of a long attempt: 2,000 steps walked at
// speed 2 (16 frames a step, the most frames a step takes in the game) on the
// largest shipped stage, pushing what lies in the way. With the checkpoints the
// history keeps, and without (every undo then re-runs the whole attempt).
#include <benchmark/benchmark.h>

#include <dirent.h>

#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../test_play_services.h"
#include "../test_records.h"
#include "play/attempt_history.h"
#include "play/play_services.h"
#include "play/play_stage.h"
#include "play/stage.h"
#include "stage/stage_text.h"

namespace {

constexpr int32_t kSteps = 2000;

// The shipped stage with the most cells in its extent.
std::unique_ptr<Stage> LargestStage(std::string* name) {
  const std::string dir = std::string(VATT_SOURCE_DIR) + "/assets/stages";
  std::unique_ptr<Stage> best;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return best;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n.size() < 5 || n.compare(n.size() - 4, 4, ".txt") != 0) continue;
    std::ifstream in(dir + "/" + n);
    std::stringstream text;
    text << in.rdbuf();
    auto s = std::make_unique<Stage>();
    std::string error;
    if (!CompileStageText(text.str(), *s, &error)) continue;
    if (!best || s->stageWidth * s->stageHeight > best->stageWidth * best->stageHeight) {
      best = std::move(s);
      *name = n;
    }
  }
  closedir(d);
  return best;
}

struct Walk {
  std::mt19937 rng{2024};
  int64_t frames = 0;
};
Walk* walk = nullptr;

// A random walk that turns now and then; the attempt stops once the steps are
// made (or after a long while, should the walk be boxed in).
int32_t WalkDirection(bool, int32_t* dx, int32_t* dy) {
  static const int32_t kDx[4] = {1, -1, 0, 0}, kDy[4] = {0, 0, 1, -1};
  const uint32_t k = walk->rng() % 4;
  *dx = kDx[k];
  *dy = kDy[k];
  return progress.stepCount >= kSteps ? kDirectionStop : kDirectionHeld;
}
int32_t WalkFrameDone() { return ++walk->frames > 400000 ? 1 : 0; }

struct LongAttempt {
  AttemptHistory history;
  CharacterMotion motion;
  PlayLoop loop;
  std::string stageName;
};

std::unique_ptr<LongAttempt> PlayLongAttempt(int64_t checkpointInterval) {
  auto a = std::make_unique<LongAttempt>();
  std::unique_ptr<Stage> start = LargestStage(&a->stageName);
  if (!start) return nullptr;
  stage = *start;
  stage.Reset();
  stage.SetView(15, 15, 0, 0);
  stage.PlaceCamera();
  Walk w;
  walk = &w;
  TestPlayServices ps;
  ps.startSpeed = 2;
  ps.adaptSpeed = false;
  ps.history = &a->history;
  ps.readDirection = [](const Stage&, bool blocksMoving, int32_t* dx, int32_t* dy) {
    return WalkDirection(blocksMoving, dx, dy);
  };
  ps.frameDone = WalkFrameDone;
  a->history.SetCheckpointInterval(checkpointInterval);
  progress.stepCount = 0;
  PlayStage(stage, a->motion, progress, ps);
  walk = nullptr;
  a->loop.ringFilled = 1;
  return a;
}

void BM_UndoAfterLongAttempt(benchmark::State& state) {
  std::unique_ptr<LongAttempt> a = PlayLongAttempt(state.range(0));
  if (!a) {
    state.SkipWithError("no shipped stage found");
    return;
  }
  const int32_t steps = progress.stepCount;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a->history.Undo(stage, progress, a->loop, a->motion));
    state.PauseTiming();
    a->history.Redo(stage, progress, a->loop, a->motion);
    state.ResumeTiming();
  }
  state.SetLabel(a->stageName + ", " + std::to_string(steps) + " steps, " + std::to_string(a->history.Position()) +
                 " frames, " + std::to_string(a->history.CheckpointCount()) + " checkpoints");
}
BENCHMARK(BM_UndoAfterLongAttempt)
    ->Arg(kDefaultCheckpointInterval)
    ->Arg(int64_t{1} << 40)
    ->ArgName("checkpoint_interval")
    ->Unit(benchmark::kMillisecond);

void BM_RedoAfterLongAttempt(benchmark::State& state) {
  std::unique_ptr<LongAttempt> a = PlayLongAttempt(kDefaultCheckpointInterval);
  if (!a) {
    state.SkipWithError("no shipped stage found");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    a->history.Undo(stage, progress, a->loop, a->motion);
    state.ResumeTiming();
    benchmark::DoNotOptimize(a->history.Redo(stage, progress, a->loop, a->motion));
  }
}
BENCHMARK(BM_RedoAfterLongAttempt)->Unit(benchmark::kMillisecond);

}  // namespace
