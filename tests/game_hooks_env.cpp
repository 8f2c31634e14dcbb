// The game's unit tests run the game's code as the game runs it: on one game,
// with its forced exit wired as start-up wires it; after each suite the game's
// private temporary folder (made by whatever loaded a data file) goes.
#include <gtest/gtest.h>

#include "app/game_hooks.h"
#include "platform/platform_internal.h"
#include "test_game.h"

namespace {

class GameHooks : public ::testing::Environment {
 public:
  void SetUp() override { InstallGameHooks(TestGame()); }
};

[[maybe_unused]] ::testing::Environment* const kGameHooks = ::testing::AddGlobalTestEnvironment(new GameHooks);

class RemoveTempDirAfterSuite : public ::testing::EmptyTestEventListener {
 public:
  void OnTestSuiteEnd(const ::testing::TestSuite&) override { PlatformRemoveTempDir(); }
};

[[maybe_unused]] const bool kListening = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new RemoveTempDirAfterSuite);
  return true;
}();

}  // namespace
