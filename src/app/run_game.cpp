#include "app/run_game.h"

#include "app/app_options.h"
#include "app/main_frame.h"
#include "display/display_device.h"
#include "display/frame_pacing.h"
#include "display/screen_effects.h"
#include "platform/harness.h"

#if __has_include("app/main_flow.h")
#include "app/main_flow.h"
#define VATT_HAVE_MAIN_FLOW 1
#endif

namespace {

// Until the game's own flow is in place: a black screen faded in, left on the
// window's close request.
[[maybe_unused]] void BlackScreen() {
  displayDevice.backBuffer.Fill(0);
  displayDevice.Present();
  screenEffects.WaitFrames(1, 1, 1);
  displayDevice.Fade(0, 0xFFFFFF, 1, 4, 1);
  for (;;) {
    displayDevice.backBuffer.Fill(0);
    displayDevice.Present();
    screenEffects.WaitFrames(2, 0, 1);
  }
}

}  // namespace

void RunGame() {
  mainFrame.Startup();
#ifdef VATT_HAVE_MAIN_FLOW
  MainFlow();
#else
  BlackScreen();
#endif
  mainFrame.Shutdown();
  EndProcess(0);
}
