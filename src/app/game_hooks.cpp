#include "app/game_hooks.h"

#include "app/app_options.h"
#include "app/main_frame.h"
#include "display/display_device.h"
#include "display/display_hooks.h"
#include "display/frame_pacing.h"
#include "display/screen_ui.h"
#include "input/input_hooks.h"
#include "input/mouse_input.h"
#include "packed/data_file_loader.h"
#include "play/stage.h"
#include "sound/sound_device.h"

namespace {

void KeyDown(int32_t key) { mainFrame.OnKeyDown(key); }
void Activate(bool active) { mainFrame.OnActivate(active); }
void Close() { mainFrame.OnDestroy(); }

// After a display restore everything shown is drawn again: the whole stage
// view, the panel's background while a stage is on the screen, and whatever
// the current screen redraws when it sees redrawPending.
void DisplayRestored() {
  stage.MarkAllForRedraw();
  const int32_t state = mainFrame.playState;
  if (state == kPlayStatePlaying || state == kPlayStatePaused) screenUi.RestorePanelBackground();
  mainFrame.redrawPending = 1;
}

void End(int code) { EndProcess(code); }

void Mouse(const PlatformEvent& e) { mouseInput.Push(e); }

void GameEnding() { mainFrame.initComplete = 0; }

void ReleaseDevicesForExit() {
  displayDevice.Release();
  soundDevice.Release();
}

}  // namespace

void InstallGameHooks() {
  playServices = GamePlayServices();
  soundHooks = GameSoundHooks();
  displayHooks = {KeyDown, Activate, Close, &appActive, DisplayRestored, End, Mouse};
  inputHooks = {PumpMessage, &appActive, &mainFrame.pendingKey};
  forcedExitHooks = {GameEnding, ReleaseDevicesForExit};
}
