// One whole frame of play drawing on a busy stage: the mini-map, the sprites,
// the view with its ring, the panel with its seven texts, and the present.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "../test_game.h"
#include "bench_display.h"
#include "display/display_device.h"
#include "display/screen_ui.h"
#include "display/stage_view.h"
#include "display/text_renderer.h"
#include "game/event_loop.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "play/stage.h"

namespace {
Game& game = TestGame();
}  // namespace

namespace {

void MakeBusyStage() {
  game.stage = Stage();
  game.stage.SetView(15, 15, 0, 0);
  game.stage.stageWidth = 64;
  game.stage.stageHeight = 64;
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const int32_t i = CellIndex(x, y);
      game.stage.groundTiles[i] = static_cast<uint8_t>((x * 7 + y * 3) % 110);
      // Half the cells hold an object: each of those is drawn every frame.
      game.stage.objectTiles[i] = static_cast<uint8_t>((x + y) % 2 ? 1 + (x * y) % 11 : 0);
    }
  game.stage.viewX = 20;
  game.stage.viewY = 20;
  game.stage.playerX = 27;
  game.stage.playerY = 27;
  for (int32_t k = 0; k < 16; ++k) {
    Mover& m = game.stage.movers[game.stage.moverCount++];
    m.fromX = 21 + k % 13;
    m.fromY = 21 + k / 2;
    m.toX = m.fromX + 1;
    m.toY = m.fromY;
    m.offsetX = static_cast<int8_t>(k);
    m.sink = k % 3 ? 16 : 20;
    Flyer& f = game.stage.flyers[game.stage.flyerCount++];
    f.fromX = 22 + k % 11;
    f.fromY = 30 - k / 3;
    f.offsetY = static_cast<int8_t>(-k);
    f.sink = k % 4 ? 16 : 0;
    f.carried = 3;
    game.stage.warps[game.stage.warpCount++] = Warp{static_cast<uint8_t>(20 + k), static_cast<uint8_t>(25), 0, 0, 0};
  }
  game.stage.MarkAllForRedraw();
  game.progress.currentStage = 12;
  game.progress.stepCount = 1234;
  game.progress.timeCount = 4321;
}

bool SetUpOnce() {
  static int ready = -1;
  if (ready >= 0) return ready == 1;
  ready = SetUpBenchDisplay();
  MakeBusyStage();
  return ready == 1;
}

// What the play loop draws in one frame; the present follows when asked.
void DrawFrame(int32_t frame) {
  // Tile animation: a few grounds change each frame, and the view scrolls.
  for (int32_t k = 0; k < 8; ++k) {
    const int32_t i = CellIndex(20 + (frame + k * 5) % 15, 20 + k);
    game.stage.groundTiles[i] = static_cast<uint8_t>(22 + (game.stage.groundTiles[i] + 1) % 8);
  }
  game.stage.animPhase = frame & 7;
  gScreenUi.DrawMiniMap(game.stage);
  DrawSprites(game.stage, frame % 32 - 16, 0);
  DrawView(game.stage, frame % 32 - 16, 0, false, nullptr, true);
  gScreenUi.DrawPanel(game.stage, game.progress, 1);
}

void BM_PlayFrame(benchmark::State& state) {
  if (!SetUpOnce()) {
    state.SkipWithError("no game font installed");
    return;
  }
  int32_t frame = 0;
  const bool present = state.range(0) == 1;
  for (auto _ : state) {
    DrawFrame(frame++);
    if (present) game.events.Present();
  }
}

void BM_PanelTexts(benchmark::State& state) {
  if (!SetUpOnce()) {
    state.SkipWithError("no game font installed");
    return;
  }
  for (auto _ : state) gScreenUi.DrawPanel(game.stage, game.progress, 1);
}

void BM_ViewAndSprites(benchmark::State& state) {
  if (!SetUpOnce()) {
    state.SkipWithError("no game font installed");
    return;
  }
  int32_t frame = 0;
  for (auto _ : state) {
    ++frame;
    DrawSprites(game.stage, frame % 32 - 16, 0);
    DrawView(game.stage, frame % 32 - 16, 0, false, nullptr, true);
  }
}

}  // namespace

// Argument 1: with the present; 0: the drawing alone.
BENCHMARK(BM_PlayFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PanelTexts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewAndSprites)->Unit(benchmark::kMicrosecond);
