// The game's main flow: the logo once, then the title screen, the runs of
// stages and the ending, until the player quits.
#pragma once

#include <cstdint>
#include <string>

#include "game/game.h"
#include "stage/sha256.h"

// What the title menu returns.
enum TitleChoice : int32_t {
  kTitleFirstStage = 0,
  kTitleLastStage = 1,
  kTitleChosenStage = 2,
  kTitleStageInfo = 3,
  kTitleResume = 4,
  kTitleQuit = 6,
  kTitleEnding = 7,
  kTitleCustomStage = 8,
  kTitleEditor = 9,            // the stage editor on Game::chosenUserStage ("" for a new stage)
  kTitleUserStage = 10,        // play the player's stage Game::chosenUserStage
  kTitleCollectionLevel = 11,  // play Game::chosenLevel of Game::chosenCollection
  kTitleStageCode = 12,        // play the stage of the code Game::chosenCode
};

class Game;
struct Progress;
struct Stage;

// A cleared stage: its time and step count stored where strictly better (both
// compared unsigned; the custom stage and numbers beyond the tables store
// nothing), then the next stage, and the reached stage raised by at most one,
// never past the last stage.
void RecordStageClear(Progress& progress);
// Where "最後の面から始める" starts: the reached stage, at most the last one.
int32_t LastStageStart(const Progress& progress);

// Completes the resume of the suspended game that the records file put into
// the stage record: the warps and the start camera from the stage's own file
// (the records file holds neither), the layers, positions and tile set as
// suspended, then the tile set picture and the music.
// `loaded`, when given, receives the stage as its file gives it.
void ResumeSuspendedStage(Game& game, Stage* loaded = nullptr);
// The stage as loaded shown: the character picture, the view and camera set,
// the panel, then the fade-in with the zoom into the view (which animates the
// tiles as it goes).
void ShowStageIntro(Game& game);

// A stage not of the data set (the player's own, the editor's in test play)
// played as the game plays its stages: the fade, the zoom, the attempt,
// retried as the pause menu asks, until it is cleared or left. The pause menu
// offers no other stage and no suspend, as on the custom stage. A clear is
// handed to `recordClear` (when given: it keeps the records and marks the
// bests that fell in the figures) before the result banner shows over the last frame. Returns
// kPlayCleared or kPlayToTitle; the screen ends black.
using OwnStageClear = void (*)(Game& game, ClearFigures* figures);
int32_t PlayOwnStage(Game& game, const Stage& start, OwnStageClear recordClear = nullptr);
// The stage record from `start` (a stage as loaded from its file), then its
// tile set and music.
void LoadOwnStage(Game& game, const Stage& start);
// Whether the data holds the stage's tile set and tune (a stage from a text
// written by hand may ask for any); *missing names what is not there.
bool OwnStageAssetsExist(Game& game, const Stage& stage, std::string* missing);
// The player's stage `name` played from the stage chooser; a clear that
// beats its record goes into the player's stages' records file.
void PlayUserStage(Game& game, const std::string& name);
// The panel shows a player's own stage's bests from user-records.dat, as the
// custom stage's (none yet: the bests of a stage never cleared); Forget puts
// the custom stage's defaults back.
void ShowOwnStageBests(Game& game, const std::string& name, const Sha256Digest& hash);
void ForgetOwnStageBests(Game& game);

// Runs until the player quits. Called once, after start-up.
void MainFlow(Game& game);
