// The solver on shipped stages and on plain box-pushing rooms: states
// expanded per second of search (one thread, the stage's set-up left out)
// and the time of a whole optimal search. Stage 1 is all plain pushes, but
// small; the plain rooms are larger searches of plain pushes only: three
// blocks behind one-way floors (16 000 states) and six blocks in an open
// room (cut at 400 000 states). Stage 3 slides blocks over ice, so much of
// its search runs frame by frame while blocks move; stage 5 throws blocks
// over walls onto long lanes. The plain sets: see BM_SolvePlainSet.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "levels/level_collection.h"
#include "levels/level_stage.h"
#include "play/stage.h"
#include "solver/solver.h"
#include "stage/stage_text.h"

namespace {

std::unique_ptr<Stage> ShippedStage(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "/assets/stages/stage%03d.txt", number);
  std::ifstream in(std::string(VATT_SOURCE_DIR) + name);
  std::stringstream text;
  text << in.rdbuf();
  auto s = std::make_unique<Stage>();
  std::string error;
  if (!CompileStageText(text.str(), *s, &error)) return nullptr;
  return s;
}

const char* const kPlainRooms[] = {
    "map\n############\n#@.........#\n#..$..$..$.#\n#..........#\n####v##^####\n#..........#\n"
    "#..x..x..x.#\n#..........#\n############\nend\n",
    "map\n##########\n#@.......#\n#.$.$.$..#\n#........#\n#.$.$.$..#\n#........#\n#.xxxxxx.#\n"
    "##########\nend\n",
};

std::unique_ptr<Stage> PlainRoom(int number) {
  auto s = std::make_unique<Stage>();
  std::string error;
  if (!CompileStageText(kPlainRooms[number], *s, &error)) return nullptr;
  return s;
}

void Measure(benchmark::State& state, const Stage& stage, const SolveOptions& options) {
  int64_t expanded = 0;
  double seconds = 0;
  for (auto _ : state) {
    SolveResult r;
    Solve(stage, options, &r);
    if (r.code != kSolveSolved && r.code != kSolveGaveUp) {
      state.SkipWithError("not solved");
      return;
    }
    expanded += r.states;
    seconds += r.seconds - r.setupSeconds;
    state.counters["steps"] = r.steps;
    state.counters["MB"] = static_cast<double>(r.memoryBytes) / (1 << 20);
  }
  state.counters["states"] = static_cast<double>(expanded) / static_cast<double>(state.iterations());
  // States expanded per second of search (the stage's one-off set-up aside).
  state.counters["states/s"] = seconds > 0 ? static_cast<double>(expanded) / seconds : 0;
}

void BM_SolveShippedStage(benchmark::State& state) {
  const std::unique_ptr<Stage> stage = ShippedStage(static_cast<int>(state.range(0)));
  if (!stage) {
    state.SkipWithError("stage text missing or damaged");
    return;
  }
  Measure(state, *stage, SolveOptions{});
}
BENCHMARK(BM_SolveShippedStage)->Arg(1)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_SolvePlainRoom(benchmark::State& state) {
  const std::unique_ptr<Stage> stage = PlainRoom(static_cast<int>(state.range(0)));
  if (!stage) {
    state.SkipWithError("room text damaged");
    return;
  }
  SolveOptions options;
  options.maxStates = 400000;
  Measure(state, *stage, options);
}
BENCHMARK(BM_SolvePlainRoom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A set of plain rooms, each level searched alone within 10 s: how many end
// with a line (and how many of those proved fewest), and the seconds those
// take. Sets: 0, plain_rooms.xsb (60 rooms of 4 to 8 blocks); 1,
// plain_rooms_large.xsb (40 rooms of 20 to 36 blocks, made by
// make_plain_rooms.py). Searches: 0, the fewest steps; 1, a quick line;
// 2, a quick line without PI-corrals, tunnels and goal rooms; 3, the
// fewest pushes.
void BM_SolvePlainSet(benchmark::State& state) {
  const char* const kSets[] = {"/tests/bench/plain_rooms.xsb", "/tests/bench/plain_rooms_large.xsb"};
  LevelCollection set;
  std::string error;
  if (!ReadLevelCollectionFile(std::string(VATT_SOURCE_DIR) + kSets[state.range(0)], &set, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    int64_t solved = 0, proved = 0, expanded = 0;
    double seconds = 0;
    for (const Level& level : set.levels) {
      auto stage = std::make_unique<Stage>();
      if (!LevelToStage(level, 0, *stage, &error)) continue;
      SolveOptions options;
      options.maxSeconds = 10;
      options.any = state.range(1) == 1 || state.range(1) == 2;
      options.noMacros = state.range(1) == 2;
      options.pushes = state.range(1) == 3;
      SolveResult r;
      Solve(*stage, options, &r);
      if (r.code != kSolveSolved) continue;
      ++solved;
      proved += r.optimal ? 1 : 0;
      expanded += r.states;
      seconds += r.seconds;
    }
    state.counters["levels"] = static_cast<double>(set.levels.size());
    state.counters["solved"] = static_cast<double>(solved);
    state.counters["proved"] = static_cast<double>(proved);
    state.counters["seconds"] = seconds;
    state.counters["states"] = static_cast<double>(expanded);
  }
}
BENCHMARK(BM_SolvePlainSet)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({1, 3})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
