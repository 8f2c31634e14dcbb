// The stage editor's screen, one frame, on the largest stage: the view with
// its shading, warp lines and warned cells, the cursor, the panel. Three
// kinds of frame: the usual one (the cursor moves, nothing else changes),
// one after an edit (the stage checked again, every cell and the panel drawn
// afresh), and one drawn wholly anew (after a window closed). Play's frame
// budget is two refreshes, 33.3 ms.
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../test_game.h"
#include "bench_display.h"
#include "display/display_device.h"
#include "display/text_renderer.h"
#include "editor/editor_screen.h"
#include "game/event_loop.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "play/stage.h"
#include "stage/stage_text.h"

namespace {
Game& game = TestGame();
}  // namespace

namespace {

// The shipped stage of the largest extent, as its text.
std::string LargestShippedStage() {
  const std::string folder = std::string(VATT_SOURCE_DIR) + "/assets/stages";
  std::string best;
  int32_t bestArea = 0;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() < 4 || name.compare(name.size() - 4, 4, ".txt") != 0) continue;
      std::ifstream in(folder + "/" + name);
      std::stringstream text;
      text << in.rdbuf();
      auto s = std::make_unique<Stage>();
      std::string error;
      if (!CompileStageText(text.str(), *s, &error)) continue;
      if (s->stageWidth * s->stageHeight > bestArea) {
        bestArea = s->stageWidth * s->stageHeight;
        best = text.str();
      }
    }
    closedir(d);
  }
  return best;
}

// A stage as large as a stage can be: 64 x 64, every kind of cell, blocks on
// half of them, 64 warps crossing the view, a start on a wall (a warning with
// its cell).
std::string FullStage() {
  std::string text = "size 64 64\nstart 0 0\n";
  for (int32_t i = 0; i < 64; ++i) text += "warp " + std::to_string(i) + " 5 " + std::to_string(63 - i) + " 12\n";
  text += "map\n";
  const char cells[] = ".#^>v<~%oOxjJ8624=MR|_$*&NESWBHm";
  for (int32_t y = 0; y < 64; ++y) {
    for (int32_t x = 0; x < 64; ++x) text += cells[(x * 7 + y * 3) % (sizeof cells - 1)];
    text += "\n";
  }
  return text + "end\n";
}

EditorScreen* Screen(int64_t which) {
  static std::unique_ptr<EditorScreen> screens[2];
  static int font = -1;
  if (font < 0) font = SetUpBenchDisplay();
  if (font != 1) return nullptr;
  std::unique_ptr<EditorScreen>& s = screens[which];
  if (!s) {
    s = std::make_unique<EditorScreen>(game);
    s->DrawOnly();
    s->Open("bench", which == 0 ? LargestShippedStage() : FullStage());
  }
  return s.get();
}

// Argument: 0 the largest shipped stage, 1 a full 64 x 64 stage.
void BM_EditorFrame(benchmark::State& state) {
  EditorScreen* screen = Screen(state.range(0));
  if (screen == nullptr) return state.SkipWithError("no game font installed");
  const EditHeader& h = screen->Document().Header();
  int32_t frame = 0;
  for (auto _ : state) {
    // The cursor walks the stage, so the view scrolls now and then.
    ++frame;
    screen->SetCursor((frame / 2) % h.width, (frame / (2 * h.width)) % h.height);
    screen->Draw(false);
  }
}

void BM_EditorFrameAfterEdit(benchmark::State& state) {
  EditorScreen* screen = Screen(state.range(0));
  if (screen == nullptr) return state.SkipWithError("no game font installed");
  EditDocument& d = screen->Document();
  int32_t frame = 0;
  for (auto _ : state) {
    ++frame;
    d.SetGround(frame % d.Header().width, 1, static_cast<uint8_t>(frame % 2 == 0 ? 0 : 7));
    screen->Refresh();
    screen->Draw(false);
  }
}

void BM_EditorFrameAnew(benchmark::State& state) {
  EditorScreen* screen = Screen(state.range(0));
  if (screen == nullptr) return state.SkipWithError("no game font installed");
  for (auto _ : state) screen->Draw(true);
}

void BM_EditorFramePresented(benchmark::State& state) {
  EditorScreen* screen = Screen(state.range(0));
  if (screen == nullptr) return state.SkipWithError("no game font installed");
  int32_t frame = 0;
  for (auto _ : state) {
    ++frame;
    screen->SetCursor(frame % 15, 3);
    screen->Draw(false);
    game.events.Present();
  }
}

}  // namespace

BENCHMARK(BM_EditorFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorFrameAfterEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorFrameAnew)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorFramePresented)->Arg(1)->Unit(benchmark::kMicrosecond);
