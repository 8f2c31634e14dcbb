// The one game: the stage in play with the character's motion, the progress
// and the attempt's history, the settings, the records and the files beside
// them, the event loop that owns the frame, the services of play, and what
// the screens hand each other. Start-up makes it (app/run_game.cpp); what
// needs a part of it is handed the game, or that part, by reference. The
// menus are still operations of the game (src/menus defines them).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/app_options.h"
#include "game/event_loop.h"
#include "game/game_hint.h"
#include "game/look_mode.h"
#include "game/mouse_play.h"
#include "game/play_keys.h"
#include "game/replay_store.h"
#include "game/settings.h"
#include "input/key_bindings.h"
#include "levels/collection_library.h"
#include "levels/collection_records.h"
#include "platform/settings_store.h"
#include "play/attempt_history.h"
#include "play/play_services.h"
#include "play/stage.h"
#include "stage/records_file.h"
#include "stage/seen_kinds.h"
#include "stage/user_records.h"
#include "stage/user_stages.h"

class GamePlayServices;

// The top-left corner of a window on the screen.
struct WindowSpot {
  int32_t x = 0, y = 0;
};

// What the window after a clear shows.
struct ClearFigures {
  int32_t stageNumber = 0;  // 0: the custom stage, one of the player's or a collection's level
  int32_t steps = 0;
  int32_t pushes = 0;
  uint32_t time = 0;
  int32_t fewest = 0;  // the fewest steps the solver proved, 0 when not known
  bool bestSteps = false, bestPushes = false, bestTime = false;
  bool level = false;  // a collection's level: the first line says so
};

class Game {
 public:
  Game();
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // The stage in play, the character's motion, the progress (with the
  // counts of the attempt) and the attempt's history.
  Stage stage;
  CharacterMotion motion;
  Progress progress;
  AttemptHistory history;

  // The settings: the one copy of every value of the settings file, read at
  // start-up and written back at exit, and the file itself.
  GameSettings settings;
  AppOptions options;
  SettingsStore settingsStore;
  KeyBindings bindingsAsRead;       // the bindings as the file gave them: only what changes is written
  int32_t bgmModeAsRead = 2;        // the music mode as the file gave it (see SetMusicMode)
  bool settingsUnreadable = false;  // the file could not be read: it is kept as it is
  int32_t languageChosen = 0;       // the player chose the language on the settings screen
  int32_t paletteChosen = 0;        // the player chose the palette on the settings screen
  int32_t firstStart = 0;           // no settings file existed when the game started

  // The frame's owner: events, pacing, presenting, the key reads.
  EventLoop events;
  // The play loop's services in the game.
  std::unique_ptr<GamePlayServices> play;
  PlayKeys playKeys;
  GameHint hint;
  LookMode look;
  MousePlay mouse{&history};  // the mouse in play

  // The records and the files beside them.
  RecordsFile records;
  ReplayStore replays;
  UserStageFolder userStages;
  UserRecords userRecords;
  SeenKinds seenKinds;  // the kinds the player has met (read while the tips are on)
  // The box-pushing collections of the collections folder, and the records
  // of their levels.
  CollectionLibrary collections;
  CollectionRecords collectionRecords;
  // The tile sets (part00 ...) and tunes (s00001 ...) the data holds: the
  // stage editor offers these, and a player's stage that asks for more is
  // not played.
  int32_t dataSetTileSets = 1;
  int32_t dataSetTunes = 1;

  // What the screens hand each other.
  int32_t initComplete = 0;
  int32_t playState = kPlayStateMenus;
  int32_t redrawPending = 0;
  // Menu cursor hand-over: where the cursor stands and where it goes.
  int32_t cursorAtX = 0, cursorAtY = 0;
  int32_t cursorToX = 0, cursorToY = 0;
  int32_t button = 0;  // button state of the direction read (moveX/moveY are in motion)
  int32_t suspendedStage = 0;
  // The player's stage chosen on the title menu: to play, or to edit ("" a
  // new one).
  std::string chosenUserStage;
  // A collection level chosen in the stage chooser (indices into the
  // collection library), or a stage code pasted there.
  int32_t chosenCollection = 0;
  int32_t chosenLevel = 0;
  std::string chosenCode;
  uint32_t controlsHintUntil = 0;  // clock time until which the title shows the controls key

  // Start-up and shutdown (src/app/startup.cpp).
  int Startup();
  void Shutdown();
  // Writes the settings file (the values the game writes, the language, the
  // palette, the key bindings) through its line-keeping writer: on leaving
  // the settings and the key binding screens, and at exit.
  void KeepSettings();
  // The close request: settings written, devices down, process ends.
  void OnDestroy();

  // Menus (src/menus).
  void FlyCursor(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
  void DrawTitleMenu(int32_t item, int32_t rebuild);
  int32_t TitleMenu();
  void DrawPauseMenu(int32_t item, int32_t rebuild);
  int32_t PauseMenu();
  void DrawSettings(int32_t row, int32_t rebuild);
  void SettingsScreen(int32_t background);
  void KeyBindingScreen(int32_t background);
  // The controls page over the screen as it is, until any key or button.
  void ShowControls();
  void DrawKeyBindings(int32_t row, int32_t rebuild);
  // After the language changed or the key bindings closed: the screen under
  // the settings window and the window itself, drawn again.
  void RedrawUnderSettings(int32_t background, int32_t row);
  void DrawStageSelect(int32_t stageNumber, int32_t rebuild);
  int32_t StageSelect();
  void StageInfo();
  // After a clear: the attempt's steps, pushes and whole time, and which
  // bests fell, over the last frame of play for about a second and a half
  // (confirm cuts it short).
  void ResultBanner(const ClearFigures& figures);
  // A few lines (UTF-8) in a window over the screen as it stands, for three
  // seconds or until confirm or cancel.
  void ShowNotice(const std::vector<std::string>& linesUtf8);
  // The windows of those two on viewSurface; where they stand.
  WindowSpot DrawResultBanner(const ClearFigures& figures);
  WindowSpot DrawNotice(const std::vector<std::string>& linesUtf8);
  // The stage's name over backBuffer, where the opening zoom shows it; false
  // (nothing drawn) for a stage without a name in the catalogues.
  bool DrawStageName(int32_t stageNumber);
  // After the intro: the kinds the stage brings that the player has not met,
  // a line each, until any key; they are met from then on (src/menus).
  void ShowStageTips();
  // The list of the player's stages over the title menu, to open one in the
  // editor: -1 when cancelled, 0 for a new stage, else 1 + the stage's index
  // in userStageFolder.
  int32_t EditorStageList();
  // The stage editor on the stage chosenUserStage names (a new one when it
  // is empty), until the player leaves it (src/editor).
  void StageEditor();
};

// The logo after start-up, until its fade ends (a key starts the fade)
// (src/menus/logo_screen.cpp).
void PlayLogo(Game& game);
// The ending with its credits, until the player cancels at "Fin!?" (or
// during the credits, once their first lines are past)
// (src/menus/ending_screen.cpp).
void PlayEnding(Game& game);

// A failure or refusal the player must see: a message box (its text, UTF-8,
// also goes to standard error), and a trace line for scripted runs.
void ShowPlayerNotice(const std::string& text);
