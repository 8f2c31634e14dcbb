#include "game/event_loop.h"

#include "display/display_device.h"
#include "display/frame_pacing.h"
#include "display/screen_effects.h"
#include "display/screen_ui.h"
#include "game/game.h"
#include "input/input_devices.h"
#include "input/key_bindings.h"
#include "input/mouse_input.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "play/play_services.h"
#include "play/stage.h"
#include "sound/music_player.h"

int32_t EventLoop::Pump() {
  const int32_t read = PlatformReadEvents();
  HandleEvents();
  return read;
}

void EventLoop::HandleEvents() {
  if (handling_) return;
  handling_ = true;
  PlatformEvent e;
  while (PlatformTakeEvent(&e) != 0) Handle(e);
  handling_ = false;
}

void EventLoop::Handle(const PlatformEvent& e) {
  switch (e.type) {
    case kEventKeyDown: KeyDown(e.key); break;
    case kEventFocusGained: Activate(true); break;
    case kEventFocusLost: Activate(false); break;
    case kEventQuit: game_.OnDestroy(); break;
    case kEventMouseMove:
    case kEventMouseDown:
    case kEventMouseUp:
    case kEventMouseWheel:
      gMouseInput.Push(e);
      pointer_.Moved(PlatformTicks());
      UpdatePointer();
      break;
    default: break;
  }
}

void EventLoop::KeyDown(int32_t key) {
  // A key being bound counts as pressed once, whatever it does elsewhere.
  if (capturing_) {
    if ((key & kKeyRepeat) == 0) waitingKey_ = key;
    return;
  }
  // Full screen is the window's business wherever the game is; it never
  // reaches the screens (and holding the keys down toggles once).
  if (KeyIsAction(key, kActionFullscreen)) {
    if ((key & kKeyRepeat) == 0) PlatformToggleFullscreen();
    return;
  }
  waitingKey_ = key & ~kKeyRepeat;
  game_.playKeys.KeyDown(key);
}

void EventLoop::Activate(bool active) {
  // The screen is brought back by Present, which stands still while the game
  // is inactive and then restores and redraws everything, as after a lost
  // display: restoring here, from backups of whatever screen saved them last,
  // would show a stale picture.
  // During a stage the trace shows the stage time on both sides of the
  // inactive stretch, which counts nothing.
  const bool inStage = game_.playState == kPlayStatePlaying || game_.playState == kPlayStatePaused;
  if (active == active_) return;
  active_ = active;
  if (inStage) {
    HarnessTrace("focus %d time=%u", active ? 1 : 0, game_.progress.timeCount);
  } else {
    HarnessTrace("focus %d", active ? 1 : 0);
  }
  gInputDevices.SetActive(active ? 1 : 0);
  if (active) {
    ResumeMusic(game_.settings.sasamiInter);
  } else {
    gMusicPlayer.Stop();
  }
}

int32_t EventLoop::ReadKey(int32_t consume) {
  Pump();
  int32_t key = waitingKey_;
  const bool fromMailbox = key != 0;
  if (!fromMailbox) {
    Pump();
    key = gInputDevices.ControllerKey(consume);
  }
  // Only the key handed out is taken: a key-down that arrived with the
  // second pump is still waiting for the next read.
  if (consume == 1 && fromMailbox) waitingKey_ = 0;
  return key;
}

int32_t EventLoop::ConfirmPressed(int32_t consume) { return KeyIsAction(ReadKey(consume), kActionConfirm) ? 1 : 0; }

int32_t EventLoop::CancelPressed(int32_t consume) { return KeyIsAction(ReadKey(consume), kActionCancel) ? 1 : 0; }

void EventLoop::ReadHeld(int32_t& dx, int32_t& dy, int32_t& button) {
  Pump();
  gInputDevices.ReadHeld(dx, dy, button);
}

void EventLoop::WaitFrames(uint32_t frames, int32_t reset, int32_t pump) {
  gScreenEffects.WaitFrames(frames, reset);
  if (pump == 1) Pump();
}

uint32_t EventLoop::ElapsedSince(uint32_t& stamp, int32_t pump) {
  if (pump == 1) Pump();
  return ::ElapsedSince(stamp);
}

void EventLoop::PumpUntil(uint32_t stamp, uint32_t ms) {
  const uint32_t deadline = stamp + ms;
  for (;;) {
    Pump();
    const uint32_t now = PlatformTicks();
    if (static_cast<int32_t>(now - deadline) >= 0) return;
    // Sleep in short slices so key presses are still handled promptly.
    const uint32_t left = deadline - now;
    PlatformWaitUntil(now + (left > 4 ? 4 : left));
  }
}

bool EventLoop::StandingStill() const { return !active_ || PlatformWindowHidden(); }

void EventLoop::WaitWhileStandingStill() {
  // One refresh a turn: every waiting event is acted on, the script goes on
  // (it counts these refreshes), nothing is drawn or polled.
  gScreenEffects.WaitFrames(0, 1);
  while (StandingStill()) {
    while (Pump() != 0 && StandingStill()) {}
    if (!StandingStill()) break;
    gScreenEffects.WaitFrames(1, 0);
    HarnessWaitingRefresh();
  }
}

void EventLoop::SetPointerAlways(bool always) {
  pointer_.SetAlways(always);
  UpdatePointer();
}

void EventLoop::UpdatePointer() {
  const bool show = pointer_.Shows(PlatformTicks());
  if (show == pointerShown_) return;
  pointerShown_ = show;
  PlatformShowCursor(show);
  HarnessTrace("pointer %d", show ? 1 : 0);
}

void EventLoop::Present() {
  DisplayDevice& d = gDisplayDevice;
  if (!d.Initialised()) return;
  UpdatePointer();
  if (!StandingStill()) {
    if (d.Flip()) return;
    while (!StandingStill() && !PlatformDisplayLost()) {
      Pump();
      if (d.Flip()) return;
    }
  }
  stoodStill_ = true;
  for (;;) {
    WaitWhileStandingStill();
    WaitFrames(2, 1, 1);
    if (PlatformDisplayLost()) PlatformRestoreDisplay();
    d.backBuffer.Fill(0);
    d.Flip();
    d.backBuffer.Fill(0);
    d.Flip();
    WaitFrames(2, 1, 1);
    if (!StandingStill() && d.Flip()) break;
  }
  WaitFrames(2, 1, 1);
  d.RestoreSurfaces();
  DisplayRestored();
  HarnessTrace("display-restored");
}

void EventLoop::Fade(uint32_t from, uint32_t to, int32_t waitFrames, int32_t step) {
  HarnessTrace("fade %u %u", from, to);
  const FadeCourse course(from, to, waitFrames, step);
  for (int32_t k = 0; k < course.Steps(); ++k) {
    course.ShowStep(k);
    WaitFrames(static_cast<uint32_t>(waitFrames), 0, 1);
  }
  course.ShowEnd();
}

void EventLoop::ReleaseDisplay() {
  DisplayDevice& d = gDisplayDevice;
  d.StopFade();
  if (!d.Initialised()) return;
  // The last black page shows only where it can be seen: a game that closes
  // while another window is in front, or while it is minimised, does not
  // wait for its window to come back.
  d.backBuffer.Fill(0);
  if (!StandingStill() && !PlatformDisplayLost()) d.Flip();
  d.Release();
}

void EventLoop::PlayMusic(const std::string& name, int32_t interval) {
  if (gMusicPlayer.BeginPlay(name, interval) != MusicPlayer::kMusicSwitching) return;
  WaitFrames(6, 1, 1);
  gMusicPlayer.SwitchInterval(interval);
  WaitFrames(2, 1, 1);
  gMusicPlayer.StartMidi(name);
}

void EventLoop::ResumeMusic(int32_t interval) {
  if (gMusicPlayer.currentName.empty()) return;
  PlayMusic(gMusicPlayer.currentName, interval);
}

bool EventLoop::TakeStoodStill() {
  const bool stood = stoodStill_;
  stoodStill_ = false;
  return stood;
}

void EventLoop::DisplayRestored() {
  // The whole stage view, the panel's background while a stage is on the
  // screen, and whatever the current screen redraws when it sees
  // redrawPending.
  game_.stage.MarkAllForRedraw();
  const int32_t state = game_.playState;
  if (state == kPlayStatePlaying || state == kPlayStatePaused) gScreenUi.RestorePanelBackground();
  game_.redrawPending = 1;
}
