#include "app/replay_watch.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/game_hooks.h"
#include "app/main_flow.h"
#include "display/display_device.h"
#include "display/frame_pacing.h"
#include "display/screen_effects.h"
#include "display/screen_ui.h"
#include "display/text_renderer.h"
#include "game/event_loop.h"
#include "game/game.h"
#include "game/replay_store.h"
#include "game/stage_file.h"
#include "help/printable_text.h"
#include "input/input_devices.h"
#include "input/key_bindings.h"
#include "loader/data_file_loader.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "play/line_moves.h"
#include "play/line_runner.h"
#include "play/play_services.h"
#include "play/play_stage.h"
#include "sound/music_player.h"
#include "stage/replay_file.h"
#include "stage/replay_run.h"
#include "text/text_catalogue.h"

namespace {

constexpr int32_t kFastFactor = 4;
constexpr uint32_t kMarkColour = 0x00FFFF;  // yellow

// The replay being watched and where it stands.
struct Watch {
  // Borrowed from WatchStageReplay, which owns the replay, so the service functions may use it
  // only while that call runs.
  const Replay* replay = nullptr;
  size_t nextRead = 0;
  size_t nextChange = 0;
  uint32_t frame = 0;  // frames begun
  int32_t speed = 1;
  int32_t paced = 0;
  bool cancelled = false;
};
Watch watch;

// The game's services, but the reads and the speeds are the replay's, cancel
// ends it, held confirm runs it four times as fast, and nothing of the
// attempt is kept or traced.
class WatchServices : public GamePlayServices {
 public:
  WatchServices(Game& game, int32_t speed) : GamePlayServices(game) {
    startSpeed = speed;
    adaptSpeed = false;
    history = nullptr;
  }
  bool LoggedSpeed(int32_t* speed) override {
    ++watch.frame;
    const auto& changes = watch.replay->speedChanges;
    if (watch.nextChange < changes.size() && changes[watch.nextChange].frame == watch.frame) {
      watch.speed = changes[watch.nextChange++].speed;
    }
    *speed = watch.speed;
    return true;
  }
  int32_t ReadDirection(const Stage&, bool, int32_t* dx, int32_t* dy) override {
    *dx = *dy = 0;
    if (watch.nextRead >= watch.replay->reads.size()) return kDirectionStop;
    DirectionOfRead(watch.replay->reads[watch.nextRead++], dx, dy);
    return kDirectionHeld;
  }
  // Cancel ends the replay; nothing else a key does reaches the stage.
  int32_t ReadKey(int32_t consume) override {
    const int32_t key = game_.events.ReadKey(consume);
    if (consume == 1 && KeyIsAction(key, kActionCancel)) watch.cancelled = true;
    return key;
  }
  int32_t CancelPressed(int32_t consume) override {
    WatchServices::ReadKey(consume);
    return 0;
  }
  int32_t FrameDone() override { return watch.cancelled || watch.frame >= watch.replay->frames ? 1 : 0; }
  // Held confirm: only every fourth frame waits for its time.
  void Pace(uint32_t stamp, uint32_t refreshes) override {
    if (gInputDevices.ActionHeld(kActionConfirm) && ++watch.paced % kFastFactor != 0) return;
    game_.events.PumpUntil(stamp, FrameTimeMs(refreshes));
  }
  void TraceResult(int32_t, const Progress&) override {}
};

void Refuse(Game& game, const char* id) {
  HarnessTrace("replay-refused %s", id);
  game.ShowNotice({Text(id)});
}

// The stage's best-steps replay, for watching or copying it. When there is
// none, or it is damaged or of another stage, the player is told (a damaged
// one is also named on standard error) and nothing is returned.
std::unique_ptr<Replay> ReadBestReplay(Game& game, int32_t stageNumber) {
  const std::string path = game.replays.Folder() + "/" + ReplayStore::BestName(stageNumber, true);
  if (::access(path.c_str(), F_OK) != 0) {
    Refuse(game, "replay.none");
    return nullptr;
  }
  auto replay = std::make_unique<Replay>();
  std::string reason;
  if (!ReadReplayFile(path, replay.get(), &reason) || replay->stageNumber != stageNumber) {
    std::fprintf(stderr, "vatterbine: %s: damaged replay (%s)\n", PrintableText(path).c_str(),
                 reason.empty() ? "of another stage" : PrintableText(reason).c_str());
    Refuse(game, "replay.damaged");
    return nullptr;
  }
  return replay;
}

}  // namespace

void DrawReplayMarks() {
  DrawText(GameText("panel.replay"), 500, 404, kMarkColour);
  DrawText(GameText("panel.replay_fast"), 500, 424, 0xFFFFFF);
}

int32_t WatchStageReplay(Game& game, int32_t stageNumber) {
  std::unique_ptr<Replay> replay = ReadBestReplay(game, stageNumber);
  if (!replay) return 0;

  // The stage as play loads it; a replay of another version of it would not
  // play the same.
  const int32_t current = game.progress.currentStage;
  const int32_t steps = game.progress.stepCount;
  const int32_t pushes = game.progress.pushCount;
  const uint32_t time = game.progress.timeCount;
  game.events.Fade(0xFFFFFF, 0, 1, 4);
  game.progress.currentStage = stageNumber;
  game.stage.playerFrame = 0;
  game.stage.Reset();
  game.events.PlayMusic(LoadStage(game.stage, stageNumber), 0);
  if (LoadedStageHash() != replay->stageHash) {
    game.progress.currentStage = current;
    game.events.PlayMusic("menu.mpw2.af3", 0);
    gDisplayDevice.backBuffer.Fill(0);
    game.events.Fade(0, 0xFFFFFF, 1, 4);
    Refuse(game, "replay.stage_changed");
    return 0;
  }
  auto start = std::make_unique<Stage>(game.stage);
  PrepareStageStart(*start, replay->introCalls);

  HarnessTrace("replay-start %d", stageNumber);
  // Both pages black, as before a run of stages: the strip between the view
  // and the panel is never drawn.
  gDisplayDevice.backBuffer.Fill(0);
  game.events.Present();
  gDisplayDevice.backBuffer.Fill(0);
  game.progress.stepCount = 0;
  game.progress.pushCount = 0;
  game.progress.timeCount = 0;
  game.history.Clear();
  ShowStageIntro(game);
  game.stage = *start;
  game.stage.MarkAllForRedraw();
  DrawReplayMarks();

  watch = Watch{};
  watch.replay = replay.get();
  watch.speed = replay->startSpeed;
  WatchServices services(game, replay->startSpeed);
  PlayStage(game.stage, game.motion, game.progress, services);
  HarnessTrace("replay-end");
  // The last picture a moment longer, unless the replay was cancelled.
  if (!watch.cancelled) game.events.WaitFrames(60, 0, 1);

  game.events.Fade(0xFFFFFF, 0, 1, 4);
  gScreenUi.RestorePanelBackground();
  game.progress.currentStage = current;
  game.progress.stepCount = steps;
  game.progress.pushCount = pushes;
  game.progress.timeCount = time;
  game.events.PlayMusic("menu.mpw2.af3", 0);
  return 1;
}

int32_t CopyStageReplayLurd(Game& game, int32_t stageNumber) {
  std::unique_ptr<Replay> replay = ReadBestReplay(game, stageNumber);
  if (!replay) return 0;
  std::string reason;
  // The stage file read over a copy of the game's stage, so that what the
  // screen shows stays as it is.
  auto read = std::make_unique<Stage>(game.stage);
  int32_t readOk = 0;
  {
    DataFileLoader loader;
    readOk = ReadStageFile(loader.Load(StageFileName(stageNumber)), *read, &reason);
    loader.Release();
  }
  std::string lurd;
  const bool same = readOk == 1 && LoadedStageHash() == replay->stageHash;
  if (same) {
    auto start = std::make_unique<Stage>(*read);
    PrepareStageStart(*start, replay->introCalls);
    const ReplayRun run = RunReplay(*start, *replay);
    lurd = StepsOfLine(*start, 0, replay->startSpeed, run.line).lurd;
  }
  if (!same) {
    Refuse(game, "replay.stage_changed");
    return 0;
  }
  PlatformSetClipboardText(lurd);
  return 1;
}
