#include "app/run_game.h"

#include "app/collection_play.h"
#include "app/main_flow.h"
#include "app/page_texts.h"
#include "game/game.h"
#include "platform/platform.h"

void RunGame(const AppOptions& options) {
  // Every way out of the game ends in std::exit, which destroys the game as
  // it destroys the devices: its threads (the hint's search) are joined then.
  static Game game;
  game.options = options;
  game.Startup();
  TellIfSavesInMemory();
  UpdatePageTexts();
  // A stage shared as a link (the browser's index.html#stage=CODE) is
  // played first.
  SetStartStageCode(PlatformTakeLinkedStageCode());
  MainFlow(game);
  game.Shutdown();
  EndProcess(0);
}
