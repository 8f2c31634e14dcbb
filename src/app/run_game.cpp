#include "app/run_game.h"

#include "app/app_options.h"
#include "app/main_flow.h"
#include "app/main_frame.h"

void RunGame() {
  mainFrame.Startup();
  MainFlow();
  mainFrame.Shutdown();
  EndProcess(0);
}
