// Simulated frames per second of the play loop on a busy 64 x 64 stage: 56
// blocks circling on conveyor loops, eight blocks pushed along ice lanes into
// rubber, the character walking to and fro over ice, goals left open so the
// clear test scans the grid on every idle frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "play/play_simulator.h"
#include "play/stage.h"

namespace {

std::unique_ptr<Stage> BusyStage() {
  auto s = std::make_unique<Stage>();
  std::memset(s->groundTiles, 0, kGridCells);
  std::memset(s->objectTiles, 0, kGridCells);
  std::memset(s->extraTiles, 0, kGridCells);
  auto set = [&s](int x, int y, int g, int o) {
    s->groundTiles[CellIndex(x, y)] = static_cast<uint8_t>(g);
    s->objectTiles[CellIndex(x, y)] = static_cast<uint8_t>(o);
  };
  for (int i = 0; i < 64; ++i) {
    set(i, 0, 1, 0);
    set(i, 63, 1, 0);
    set(0, i, 1, 0);
    set(63, i, 1, 0);
  }
  // 56 loops of four conveyors (right, down, left, up), one block each.
  int loops = 0;
  for (int ly = 0; ly < 7 && loops < 56; ++ly) {
    for (int lx = 0; lx < 8 && loops < 56; ++lx, ++loops) {
      const int x = 2 + lx * 7, y = 2 + ly * 4;
      set(x, y, 52, 1);
      set(x + 1, y, 60, 0);
      set(x + 1, y + 1, 68, 0);
      set(x, y + 1, 44, 0);
    }
  }
  // Eight ice lanes ending in rubber, a block at the start of each; the
  // character walks down the left column pushing them.
  for (int k = 0; k < 8; ++k) {
    const int y = 32 + 3 * k;
    for (int x = 3; x < 60; ++x) set(x, y, 7, 0);
    set(60, y, 82, 0);
    set(2, y, 0, 1);
  }
  for (int k = 0; k < 8; ++k) set(61, 32 + 3 * k, 30, 0);  // open goals
  s->playerX = 1;
  s->playerY = 31;
  s->stageWidth = 64;
  s->stageHeight = 64;
  s->viewStartX = 0;
  s->viewStartY = 16;
  s->warpCount = 0;
  return s;
}

// The character's moves: down the column, pushing each lane's block, then
// walking to and fro.
std::string BusyMoves() {
  std::string moves;
  for (int k = 0; k < 8; ++k) moves += "DRLDD";
  for (int i = 0; i < 2000; ++i) moves += "UD";
  return moves;
}

void BM_SimulatedFrames(benchmark::State& state) {
  const std::unique_ptr<Stage> busy = BusyStage();
  const std::string moves = BusyMoves();
  int64_t frames = 0;
  for (auto _ : state) {
    const SimulationResult r = SimulateStage(*busy, moves, static_cast<int32_t>(state.range(0)));
    frames += r.frames;
    benchmark::DoNotOptimize(r.steps);
  }
  state.SetItemsProcessed(frames);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulatedFrames)->Arg(4)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
