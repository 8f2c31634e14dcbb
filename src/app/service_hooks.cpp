#include "app/service_hooks.h"

#include "display/display_device.h"
#include "display/screen_ui.h"
#include "input/input_devices.h"
#include "packed/data_file_loader.h"
#include "sound/music_player.h"
#include "sound/sound_device.h"

namespace {

// The forced exit of the data loader has released the display; the sound goes
// with it, before the message is shown.
void ReleaseSoundForExit() { soundDevice.Release(); }

}  // namespace

void ServiceSetArchiveBase(const char* base) {
  SetArchiveBase(base);
  gForcedExitHook = ReleaseSoundForExit;
}
int32_t ServiceMusicMode() { return musicPlayer.musicMode; }
void ServiceSetMusicMode(int32_t mode) { musicPlayer.musicMode = mode; }
void ServiceInputInit() { inputDevices.Init(); }
void ServiceInputShutdown() { inputDevices.Shutdown(); }
void ServiceMusicOpen(int32_t interval, int32_t module) {
  musicPlayer.Open(interval);
  musicPlayer.SetModule(module);
}
void ServiceMusicResume(int32_t interval) { musicPlayer.Resume(interval); }
void ServiceMusicStop() { musicPlayer.Stop(); }
void ServiceMusicClose() { musicPlayer.Close(); }
void ServiceSoundInit() { soundDevice.Init(); }
void ServiceLoadEffect(const char* name, int32_t slot) { soundDevice.LoadEffect(name, slot); }
void ServiceSoundRelease() { soundDevice.Release(); }
void ServicePanelInit() { screenUi.InitCursor(); }
bool ServiceForcedExitStarted() { return forcedExitStarted; }
