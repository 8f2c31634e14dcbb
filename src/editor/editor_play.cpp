// The editor opened from the title menu, and its test play: the stage as it
// stands played as the game plays it, back to the editor where it was; the
// line of a clear kept as the stage's solution.
#include <memory>

#include "app/game_hooks.h"
#include "app/main_flow.h"
#include "display/display_device.h"
#include "display/text_renderer.h"
#include "editor/editor_screen.h"
#include "game/event_loop.h"
#include "game/game.h"
#include "help/printable_text.h"
#include "input/input_devices.h"
#include "input/mouse_input.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "play/attempt_history.h"
#include "play/line_moves.h"
#include "play/play_services.h"
#include "play/play_simulator.h"
#include "play/play_stage.h"
#include "stage/sha256.h"
#include "stage/stage_file_format.h"
#include "stage/stage_text.h"
#include "stage/user_stages.h"
#include "text/text_catalogue.h"

namespace {

// The speed a solution is checked at, as the stage tool plays by default.
constexpr int32_t kCheckSpeed = 4;

}  // namespace

void Game::StageEditor() {
  Game& game = *this;
  std::string text;
  std::string name = chosenUserStage;
  if (!name.empty()) {
    std::string failure;
    // The text may have changed since the list was read: one that no longer
    // compiles is not opened (a save would put a new stage over it).
    auto compiled = std::make_unique<Stage>();
    if (!game.userStages.ReadText(name, &text, &failure) || !CompileStageText(text, *compiled, &failure)) {
      ShowPlayerNotice(TextFormat("message.own_stage_unreadable", {name, failure}));
      return;
    }
  }
  auto screen = std::make_unique<EditorScreen>(*this);
  screen->Run(name, text);
}

void EditorScreen::TestPlay(const std::string& demoMoves) {
  if (!doc_.Header().hasStart) {
    SetStatus(GameText("editor.need_start"), true);
    return;
  }
  // The stage exactly as the game will load it from its file.
  auto made = std::make_unique<Stage>();
  doc_.ToStage(made.get());
  const std::vector<uint8_t> file = WriteStageFile(*made);
  auto start = std::make_unique<Stage>();
  std::string why;
  if (!ParseStageFile(file.data(), file.size(), *start, &why) || !OwnStageAssetsExist(game_, *start, &why)) {
    SetStatus(GameText("editor.solve.failed"), true);
    std::fprintf(stderr, "vatterbine: the stage cannot be played: %s\n", PrintableText(why).c_str());
    return;
  }
  // A saved stage, as it was saved, shows its bests from the player's records.
  if (!name_.empty() && !doc_.Dirty()) ShowOwnStageBests(game_, name_, Sha256Of(file.data(), file.size()));
  HarnessTrace(demoMoves.empty() ? "editor-test best=%u" : "editor-test watch best=%u", game_.progress.bestSteps[0]);
  game_.events.SetPointerAlways(false);
  game_.play->SetDemoMoves(demoMoves);
  const int32_t result = PlayOwnStage(game_, *start);
  game_.play->SetDemoMoves(std::string());
  ForgetOwnStageBests(game_);
  const int32_t steps = game_.progress.stepCount;

  if (result == kPlayCleared) {
    // The line that cleared, as letters (a solution watched is its own
    // line); kept as the solution when the letters clear the stage on their
    // own too.
    std::string moves = demoMoves;
    const AttemptHistory* history = game_.play->history;
    if (moves.empty() && history != nullptr && history->StartStage() != nullptr)
      moves = MovesOfLine(*history->StartStage(), history->StartSteps(), history->StartSpeed(), history->Segment());
    if (!moves.empty()) {
      const SimulationResult check = SimulateStage(*start, moves, kCheckSpeed);
      HarnessTrace("editor-line steps=%d replays=%d", steps, check.cleared);
      if (check.cleared != 0) {
        playedLine_ = moves;
        playedSteps_ = steps;
      }
    }
    if (!playedLine_.empty() && !name_.empty() && !doc_.Dirty()) {
      std::string failure;
      if (game_.userStages.SaveSolution(name_, playedLine_, playedSteps_, &failure)) {
        HarnessTrace("editor-solution %s steps=%d", name_.c_str(), playedSteps_);
        playedLine_.clear();
      }
    }
  }

  // Back where it was: the tile set, the music, every cell and the panel.
  loadedTileSet_ = -1;
  playedMusic_ = -1;
  LoadTileSet();
  drawnCameraX_ = -1;
  panelDirty_ = true;
  gMouseInput.Clear();
  game_.events.ReadKey(1);
  game_.playState = kPlayStateMenus;
  game_.events.SetPointerAlways(true);
  Draw(true);
  game_.events.Present();
  game_.events.Fade(0x000000, 0xFFFFFF, 1, 4);
  HarnessTrace("editor-test-end %d", result);
}
