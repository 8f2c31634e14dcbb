#include "app/game_hooks.h"

#include "game/game.h"
#include "loader/data_file_loader.h"
#include "sound/sound_device.h"

namespace {

void ReleaseDevicesForExit(void* context) {
  static_cast<Game*>(context)->events.ReleaseDisplay();
  gSoundDevice.Release();
}

}  // namespace

void InstallGameHooks(Game& game) { gForcedExitHooks = {ReleaseDevicesForExit, &game}; }
