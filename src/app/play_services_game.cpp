// The game's own services behind the play loop.
#include <cstring>
#include <memory>

#include "app/game_hooks.h"
#include "display/display_device.h"
#include "display/frame_pacing.h"
#include "display/screen_effects.h"
#include "display/screen_ui.h"
#include "display/stage_view.h"
#include "game/event_loop.h"
#include "game/game.h"
#include "game/game_hint.h"
#include "game/look_mode.h"
#include "game/mouse_play.h"
#include "game/play_keys.h"
#include "input/input_devices.h"
#include "input/key_bindings.h"
#include "input/mouse_input.h"
#include "platform/harness.h"
#include "play/attempt_history.h"
#include "play/move_queue.h"
#include "play/play_services.h"
#include "play/play_stage.h"
#include "play/rule_effects.h"
#include "play/tile_rules.h"
#include "sound/sound_device.h"

namespace {

// The rules' sounds, and the frames of a warp effect: each shows the stage
// as it stood at that frame (the rules have gone on since), drawn over what
// the screen shows now, as a frame of play draws: the mini-map, the tiles'
// animation, sprites and view, no panel. The stage on the screen is the
// frame's while it is shown, so that a display restored meanwhile redraws
// it whole; the drawn copies it leaves are the live stage's afterwards.

// What the view shows of a stage: its drawn copies.
void CopyDrawn(const Stage& from, Stage& to) {
  std::memcpy(to.drawnGround, from.drawnGround, sizeof to.drawnGround);
  std::memcpy(to.drawnObjects, from.drawnObjects, sizeof to.drawnObjects);
  std::memcpy(to.drawnExtra, from.drawnExtra, sizeof to.drawnExtra);
}

void ShowWarpFrame(EventLoop& events, Stage& shown, const Stage& then, const CharacterMotion& m, uint32_t wait) {
  const auto before = std::make_unique<Stage>(shown);
  shown = then;
  CopyDrawn(*before, shown);
  gScreenUi.DrawMiniMap(shown);
  shown.AnimateTiles(m.speed);
  DrawSprites(shown, m.stepPixelX, m.stepPixelY);
  DrawView(shown, m.scrollPixelX, m.scrollPixelY, false, &gDisplayDevice.backBuffer, true);
  events.Present();
  events.WaitFrames(wait, 0, 1);
}

}  // namespace

void PlayRuleEffects(EventLoop& events, Stage& shown, const RuleEffects& fx) {
  std::unique_ptr<Stage> live;
  for (const RuleEffects::Effect& e : fx.List()) {
    if (e.kind == RuleEffects::kSound) {
      gSoundDevice.LoadEffect(e.name, e.slot);
      gSoundDevice.PlayEffect(e.slot);
      continue;
    }
    if (!live) live = std::make_unique<Stage>(shown);
    ShowWarpFrame(events, shown, fx.FrameStage(e.frame), fx.FrameMotion(e.frame), e.wait);
  }
  if (!live) return;
  CopyDrawn(shown, *live);
  shown = *live;
}

GamePlayServices::GamePlayServices(Game& game)
    : game_(game), effects_(std::make_unique<RuleEffects>(RuleEffects::kSoundsAndFrames)) {
  startSpeed = 1;
  adaptSpeed = true;
  effects = effects_.get();
  history = &game.history;
}

GamePlayServices::~GamePlayServices() = default;

void GamePlayServices::PlayEffects(Stage& s, const RuleEffects& fx) { PlayRuleEffects(game_.events, s, fx); }

void GamePlayServices::DrawMiniMap(Stage& s) { gScreenUi.DrawMiniMap(s); }

void GamePlayServices::DrawPlayFrame(Stage& s, const CharacterMotion& m) {
  DrawSprites(s, m.stepPixelX, m.stepPixelY);
  DrawView(s, m.scrollPixelX, m.scrollPixelY, false, &gDisplayDevice.backBuffer, true);
  game_.mouse.Draw(s, m);
  game_.hint.Draw(game_, m);
  game_.hint.DrawPanelLine();
  gScreenUi.DrawPanel(s, game_.progress, 1);
  game_.events.Present();
}

void GamePlayServices::WaitFrames(uint32_t frames, int32_t reset, int32_t pump) {
  game_.events.WaitFrames(frames, reset, pump);
}

// The keys the loop takes go past the play keys too: a controller's undo
// button or a stick tap arrives only this way.
int32_t GamePlayServices::ReadKey(int32_t consume) {
  const int32_t key = game_.events.ReadKey(consume);
  if (consume == 1) game_.playKeys.KeyTaken(key);
  return key;
}

// The key read of each frame: cancel opens the pause menu; the Help key shows
// the controls page over the frozen play screen; the Hint key asks for a hint
// or takes the hinted step.
int32_t GamePlayServices::CancelPressed(int32_t consume) {
  const int32_t key = GamePlayServices::ReadKey(consume);
  if (consume == 1) game_.hint.Poll(game_);
  // A key stops a walk made by a click.
  if (consume == 1 && key != 0) game_.mouse.KeyPressed();
  if (consume == 1 && KeyIsAction(key, kActionHelp)) {
    game_.ShowControls();
    game_.playKeys.ForgetPressed();
    gMouseInput.Clear();  // clicks on the page were meant for it
    return 0;
  }
  if (consume == 1 && KeyIsAction(key, kActionHint)) {
    game_.hint.Press();
    return 0;
  }
  if (consume == 1 && KeyIsAction(key, kActionLook)) {
    game_.look.KeyPressed(game_.motion);
    return 0;
  }
  if (consume == 1) {
    game_.look.PollStick(game_.motion);
    // The mouse since the frame before: looking about takes the middle
    // button and the mini-map, the rest is play's (a click on the panel's
    // stage number opens the pause menu).
    bool pause = false;
    PlatformEvent e;
    while (gMouseInput.Take(&e)) {
      if (!game_.look.Mouse(e, game_.motion)) pause = game_.mouse.TakeEvent(e, game_.stage, game_.motion) || pause;
    }
    if (pause) return 1;
  }
  return KeyIsAction(key, kActionCancel) ? 1 : 0;
}

// A script's moves come first, then moves being shown, then a hinted step;
// the devices answer only when none has any, and a tap the character could
// not take yet comes before what is held.
int32_t GamePlayServices::ReadDirection(const Stage& s, bool blocksMoving, int32_t* dx, int32_t* dy) {
  if (HarnessDirectionRead(blocksMoving, dx, dy) != 0) return kDirectionHeld;
  if (demoMoves_.Take(blocksMoving, dx, dy) != 0) return kDirectionHeld;
  int32_t heldX = 0, heldY = 0;
  game_.events.ReadHeld(heldX, heldY, game_.button);
  game_.playKeys.FilterDirection(&heldX, &heldY);
  // A walk or push made by a click counts as the player's own doing: the
  // hint gives way to it.
  const bool playerActs = heldX != 0 || heldY != 0 || game_.mouse.Busy();
  if (game_.hint.AtRead(game_, playerActs, dx, dy)) return kDirectionHeld;
  if (game_.mouse.AtRead(s, heldX, heldY, dx, dy)) return kDirectionHeld;
  *dx = heldX;
  *dy = heldY;
  return kDirectionHeld;
}

// The pause menu takes the mouse while it is open; what it left is not
// play's, nor are the taps made in it.
int32_t GamePlayServices::PauseMenu() {
  game_.mouse.Forget();
  const int32_t code = game_.PauseMenu();
  // Keys pressed in the menu (and the settings opened from it) were meant for
  // it: they neither walk nor undo once play goes on, nor do its taps.
  game_.playKeys.ForgetPressed();
  gMouseInput.Clear();
  return code;
}
void GamePlayServices::SetPlayState(int32_t state) { game_.playState = state; }
// The keys' undo, redo and restart first; the mouse's wait a frame for them.
int32_t GamePlayServices::PlayAction(const CharacterMotion& m) {
  const int32_t action = game_.playKeys.Action(HalfSpeed(m.speed));
  return action != kHistoryNone ? action : game_.mouse.TakeAction();
}
int32_t GamePlayServices::ScrollSetting() { return game_.settings.scroll; }
uint32_t GamePlayServices::ElapsedSince(uint32_t& stamp, int32_t pump) {
  return game_.events.ElapsedSince(stamp, pump);
}
void GamePlayServices::Pace(uint32_t stamp, uint32_t refreshes) {
  game_.events.PumpUntil(stamp, FrameTimeMs(refreshes));
}
bool GamePlayServices::StoodStill() { return game_.events.TakeStoodStill(); }

void GamePlayServices::TraceResult(int32_t result, const Progress& p) {
  game_.playKeys.EndAttempt();
  game_.mouse.EndAttempt();
  game_.hint.Forget();
  HarnessTrace("play-result %d steps=%d time=%u", result, p.stepCount, p.timeCount);
  // Letters a script still holds belong to this attempt, not the next one.
  HarnessEndMoves();
  demoMoves_.Clear();
}

void GamePlayServices::TraceAction(int32_t action, const Progress& p) {
  game_.hint.Forget();
  game_.mouse.Forget();
  if (action == kHistoryUndo) HarnessTrace("undo steps=%d", p.stepCount);
  if (action == kHistoryRedo) HarnessTrace("redo steps=%d", p.stepCount);
  if (action == kHistoryRestart) HarnessTrace("restart");
}

void GamePlayServices::SetDemoMoves(const std::string& moves) {
  demoMoves_.Clear();
  demoMoves_.Append(moves);
}
