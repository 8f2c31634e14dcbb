// The unit tests run the game's code as the game runs it: with the game's own
// services in the tables of the lower layers, as start-up puts them there.
// Suites that want the inert play services put those in themselves.
#include <gtest/gtest.h>

#include "app/game_hooks.h"

namespace {

class GameHooks : public ::testing::Environment {
 public:
  void SetUp() override { InstallGameHooks(); }
};

[[maybe_unused]] ::testing::Environment* const kGameHooks = ::testing::AddGlobalTestEnvironment(new GameHooks);

}  // namespace
