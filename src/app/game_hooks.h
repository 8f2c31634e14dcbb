// The game's wiring: the services the play loop runs with in the game, and
// the table through which the forced exit still reaches the devices above
// it.
#pragma once

#include <memory>
#include <string>

#include "play/move_queue.h"
#include "play/play_services.h"

class EventLoop;
class Game;
class RuleEffects;

// Puts the game's own services into the forced exit's table: its device
// release. Start-up calls it first of all.
void InstallGameHooks(Game& game);

// The sounds the rules of a frame set off, and the frames of a warp effect,
// shown on `shown` (the stage on the screen) as the game shows them.
void PlayRuleEffects(EventLoop& events, Stage& shown, const RuleEffects& effects);

// The play loop's services in the game: its devices, the play keys, the
// hint, the pause menu, the attempt's history.
class GamePlayServices : public PlayServices {
 public:
  explicit GamePlayServices(Game& game);
  ~GamePlayServices() override;

  // Moves the next attempt plays by itself (a solution shown in the editor),
  // one per direction read as a script's moves are, until they run out.
  void SetDemoMoves(const std::string& moves);

  void PlayEffects(Stage& stage, const RuleEffects& effects) override;
  void DrawMiniMap(Stage& stage) override;
  void DrawPlayFrame(Stage& stage, const CharacterMotion& motion) override;
  void WaitFrames(uint32_t frames, int32_t reset, int32_t pump) override;
  int32_t ReadKey(int32_t consume) override;
  int32_t CancelPressed(int32_t consume) override;
  int32_t ReadDirection(const Stage& stage, bool blocksMoving, int32_t* dx, int32_t* dy) override;
  int32_t PauseMenu() override;
  void SetPlayState(int32_t state) override;
  int32_t PlayAction(const CharacterMotion& motion) override;
  int32_t ScrollSetting() override;
  uint32_t ElapsedSince(uint32_t& stamp, int32_t pump) override;
  void Pace(uint32_t stamp, uint32_t refreshes) override;
  bool StoodStill() override;
  void TraceResult(int32_t result, const Progress& progress) override;
  void TraceAction(int32_t action, const Progress& progress) override;

 protected:
  Game& game_;

 private:
  std::unique_ptr<RuleEffects> effects_;
  // Moves shown to the player (a solution watched): they hold the directions
  // until they run out, then the player plays on.
  MoveQueue demoMoves_;
};
