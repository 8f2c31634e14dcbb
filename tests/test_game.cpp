#include "test_game.h"

#include <memory>

Game& TestGame() {
  static const std::unique_ptr<Game> game = std::make_unique<Game>();
  return *game;
}
