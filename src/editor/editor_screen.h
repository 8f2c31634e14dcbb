// The editing screen of the stage editor: the stage drawn as in play with the
// tile set's own pictures, a cursor moved by keys, controller or mouse, the
// palette beside it, and the menu with test play, the solvability check,
// saving and the stage's settings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/edit_document.h"
#include "editor/editor_solve.h"
#include "stage/stage_check.h"

class Surface;

// The screen's geometry: the view of 15 x 15 cells at the top left as in
// play, the palette and the texts on the panel to its right.
constexpr int32_t kEditorViewCells = 15;
constexpr int32_t kEditorViewPixels = 480;
constexpr int32_t kPaletteLeft = 488;
constexpr int32_t kPaletteTop = 22;
constexpr int32_t kPalettePitch = 34;
constexpr int32_t kPaletteColumns = 4;
// The window of the controls (F1), over the view.
constexpr int32_t kHelpX = 16;
constexpr int32_t kHelpY = 96;

// A warning's short text for the panel (Shift-JIS).
std::string ProblemText(const StageProblem& problem);

class Game;

class EditorScreen {
 public:
  // The editor of `game`'s player's stages.
  explicit EditorScreen(Game& game);
  ~EditorScreen();

  // Opens the stage (a new one when name is empty; else the stage's text as
  // read) and runs the screen until the player leaves it.
  void Run(const std::string& name, const std::string& text);

  // Drawing one frame of the screen onto backBuffer, without presenting it
  // (the benchmark times it). `everything` draws every cell afresh.
  void Draw(bool everything);
  // Opens a stage for drawing without running the loop (benchmark, tests).
  void Open(const std::string& name, const std::string& text);
  EditDocument& Document() { return doc_; }
  void SetCursor(int32_t x, int32_t y);
  // What follows a change of the stage: the checks again, the solver's word
  // gone, the cursor kept on the stage.
  void Refresh() { AfterChange(); }
  // Draws with the pictures already in their sheets: no tile set, character
  // picture or music is loaded (the benchmark's own pictures are used).
  void DrawOnly() { loadAssets_ = false; }

 private:
  Game& game_;
  // The loop's parts.
  void TakeEvents();
  void HandleKey(int32_t key);
  void HandlePaletteKey(int32_t key);
  void HandleMouse(const struct PlatformEvent& e);
  void AfterChange();
  void PollSolver();

  // Actions.
  void MoveCursor(int32_t dx, int32_t dy);
  void FollowCursor();
  void PlaceAtCursor();
  void ApplyAt(int32_t x, int32_t y);
  void StrokeTo(int32_t x, int32_t y);
  void FillRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void StepPalette(int32_t delta);
  void PickFrom(int32_t x, int32_t y);
  bool Save(bool askName);
  void TestPlay(const std::string& demoMoves);
  void StartSolve();

  // The windows (editor_menu.cpp).
  void OpenMenu();
  std::string MenuItemText(int32_t item) const;
  void DrawMenu(int32_t item, bool rebuild);
  bool EdgeHint(int32_t item) const;
  bool AdjustSetting(int32_t item, int32_t direction);
  bool AskName(std::string* name);
  void DrawNameWindow(const std::string& name, const char* messageId, bool error);
  bool ConfirmLeave();
  void DrawLeaveWindow(int32_t item, bool rebuild);
  void OpenHelp();
  void DrawHelpWindow();

  // The test that draws every window in every language.
  friend struct EditorScreenProbe;
  void LoadTileSet();
  void SetStatus(const std::string& sjis, bool error);

  // Drawing.
  void SyncStage();
  void DrawOverlays();
  void DrawPanel();
  void DrawPaletteItem(int32_t index, int32_t x, int32_t y);

  // Where a point of the screen lies: a cell of the stage (false when off the
  // view), or a palette item (-1 when none).
  bool CellAt(int32_t px, int32_t py, int32_t* x, int32_t* y) const;
  int32_t PaletteAt(int32_t px, int32_t py) const;

  EditDocument doc_;
  std::string name_;            // empty until the stage is first saved
  bool shownEdgeHint_ = false;  // the menu shows how to close an open edge
  std::string openedText_;      // the text as opened: saved as it is while nothing was changed
  uint64_t checkedRevision_ = ~0ull;
  std::vector<StageProblem> problems_;

  int32_t cursorX_ = 1, cursorY_ = 1;
  int32_t cameraX_ = 0, cameraY_ = 0;
  int32_t drawnCameraX_ = -1, drawnCameraY_ = -1;
  uint64_t drawnRevision_ = ~0ull;
  int32_t item_ = 0;
  int32_t hover_ = -1;  // the palette item under the mouse
  bool paletteFocus_ = false;
  bool loadAssets_ = true;
  int32_t loadedTileSet_ = -1;
  int32_t playedMusic_ = -1;

  bool rectangle_ = false;  // an area is being chosen from the anchor
  int32_t anchorX_ = 0, anchorY_ = 0;
  bool warpPending_ = false;  // a warp's entry is placed, its exit not yet
  int32_t warpX_ = 0, warpY_ = 0;

  int32_t strokeButton_ = 0;  // the mouse button of a stroke in progress
  bool strokeArea_ = false;   // with Shift: an area, filled when let go
  int32_t strokeX_ = 0, strokeY_ = 0;

  std::string status_;  // Shift-JIS
  bool statusError_ = false;
  int64_t statusUntil_ = 0;  // the frame the message goes at
  bool leave_ = false;
  bool panelDirty_ = true;
  int64_t frame_ = 0;

  EditorSolver solver_;
  int32_t solveState_ = kEditorSolveNone;
  int32_t solveLimit_ = 0;    // the seconds the check may take
  int64_t solveStarted_ = 0;  // the frame it began on
  std::string solution_;      // moves the check found
  int32_t solutionSteps_ = 0;
  std::string playedLine_;  // the moves of the last cleared test play, kept until saved
  int32_t playedSteps_ = 0;
};
