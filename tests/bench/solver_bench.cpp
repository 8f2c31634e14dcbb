// The solver on shipped stages: states expanded per second (one thread) and
// the time of a whole optimal search. Stage 1 is all plain pushes; stage 3
// slides blocks over ice, so much of its search runs frame by frame while
// blocks move; stage 5 throws blocks over walls onto long lanes.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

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

void BM_SolveShippedStage(benchmark::State& state) {
  const std::unique_ptr<Stage> stage = ShippedStage(static_cast<int>(state.range(0)));
  if (!stage) {
    state.SkipWithError("stage text missing or damaged");
    return;
  }
  int64_t expanded = 0;
  double seconds = 0;
  for (auto _ : state) {
    SolveResult r;
    Solve(*stage, SolveOptions{}, &r);
    if (r.code != kSolveSolved) {
      state.SkipWithError("not solved");
      return;
    }
    expanded += r.states;
    seconds += r.seconds;
    state.counters["steps"] = r.steps;
    state.counters["MB"] = static_cast<double>(r.memoryBytes) / (1 << 20);
  }
  state.counters["states"] = static_cast<double>(expanded) / static_cast<double>(state.iterations());
  // States expanded per second of search (the stage's one-off set-up aside).
  state.counters["states/s"] = seconds > 0 ? static_cast<double>(expanded) / seconds : 0;
}
BENCHMARK(BM_SolveShippedStage)->Arg(1)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
