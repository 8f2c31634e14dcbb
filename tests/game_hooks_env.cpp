// The unit tests run the game's code as the game runs it: on one game, with
// its forced exit wired as start-up wires it.
#include <gtest/gtest.h>

#include "app/game_hooks.h"
#include "test_game.h"

namespace {

class GameHooks : public ::testing::Environment {
 public:
  void SetUp() override { InstallGameHooks(TestGame()); }
};

[[maybe_unused]] ::testing::Environment* const kGameHooks = ::testing::AddGlobalTestEnvironment(new GameHooks);

}  // namespace
