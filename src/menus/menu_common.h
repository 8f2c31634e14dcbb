// What every menu screen shares: text colours, the direction tests, the
// Shift-JIS texts, the per-frame step and the rules of each screen that can
// be checked without drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/menu_pointer.h"
#include "platform/surface.h"

class Game;

// Text colours (0x00BBGGRR).
constexpr uint32_t kColourSelected = 0xFFFFFF;
constexpr uint32_t kColourAvailable = 0x9E9E9E;
constexpr uint32_t kColourUnavailable = 0x00009E;

// Effect slots of the menus.
constexpr int32_t kEffectConfirm = 0;
constexpr int32_t kEffectCancel = 1;
constexpr int32_t kEffectMenuOpen = 2;
constexpr int32_t kEffectCursor = 3;

// Window targets of ScreenUi::ShowWindow.
constexpr int32_t kTargetBackBuffer = 0;
constexpr int32_t kTargetView = 1;
constexpr int32_t kTargetPanel = 2;

// The menu the settings screen lies over (its redraw after a display loss).
constexpr int32_t kSettingsOverTitle = 0;
constexpr int32_t kSettingsOverPause = 1;

// The cursor's parking place off the top-left corner.
constexpr int32_t kCursorAway = -16;

// Whether a key read's result is a direction, by the key bindings.
bool KeyIsDown(int32_t key);
bool KeyIsUp(int32_t key);
bool KeyIsLeft(int32_t key);
bool KeyIsRight(int32_t key);

// Menu texts come from the catalogues (GameText, display/text_renderer.h).
// Texts of a window start this far in from its left edge, and a window is
// at least as wide as the Japanese texts need and wide enough for the
// language in force: the window's columns for texts that end at textRight.
constexpr int32_t kTextX = 16;
int32_t TextWidth(const std::string& sjis);
int32_t ColumnsToFit(int32_t columns, int32_t textRight);

// A whole-screen copy from viewSurface to backBuffer, with the title's note
// on the controls while it is due.
void CopyViewToBack(Game& game);
void DrawControlsHint(Game& game);
// The common frame end: view to back buffer, the cursor, present, two
// refreshes' wait.
void MenuFrame(Game& game, int32_t cursorX, int32_t cursorY);
// Runs the common frame's redraw test: clears redrawPending and returns true
// when the display was restored since the last frame, with viewSurface put
// back to savedScreen (the screen without its windows) for the caller to
// draw its windows again.
bool TakeRedrawPending(Game& game);

// A window's frame pieces drawn straight onto a surface (style 1 as the
// menus' windows), for pages drawn over whatever the screen shows.
void DrawWindowFrame(Surface& target, int32_t x, int32_t y, int32_t columns, int32_t rows, int32_t style);
// Every pixel at half its brightness.
void DimSurface(Surface& surface);

// ---- the mouse -------------------------------------------------------------
// What the mouse asked of a menu since its last frame: the item under the
// pointer (or the wheel's step) became the selection, a left click chose it
// (as confirm), the right button went back (as cancel); `x` is where the
// last event was (a click on a scale chooses by where it fell).
struct MenuMouse {
  bool moved = false;
  bool chosen = false;
  bool back = false;
  int32_t x = 0;
  int32_t step = 0;  // the wheel's steps, where the menu steps itself (+1 down the list)
};
// The rows of a window's items on the screen: the window at (windowX,
// windowY) as last built, `count` items with texts from `firstY` down,
// `pitch` apart.
std::vector<Rect> MenuItemRects(int32_t windowX, int32_t windowY, int32_t count, int32_t firstY = 20,
                                int32_t pitch = 20);
// Takes the mouse events waiting, through `pointer` (whose items are the
// menu's): *item moves to the item the pointer comes onto or clicks, and the
// wheel steps it (round from the last to the first when `wrap`; or, without
// `wheelMoves`, the steps are told for the menu to take). A choice or a step
// back ends the read, so that it is acted on before what follows.
MenuMouse ReadMenuMouse(MenuPointer& pointer, int32_t count, int32_t* item, bool wrap = true, bool wheelMoves = true);

// The mouse over a window whose choices the direction keys step (the stage
// chooser): a click on its left third stands for Left, on its right third
// for Right, in between for confirm (*chosen); the wheel for Up (away from
// the player) and Down; the right button for cancel (*back). Returns the key
// it stands for, 0 for none; what comes after it waits for the next frame.
int32_t ReadWindowMouse(const Rect& window, bool* chosen, bool* back);

// Whether a mouse button was pressed since the last look (a window that any
// key closes closes on a click too); the events are taken.
bool MouseClicked();

// ---- controls page and key bindings ----------------------------------------
// Where the table of actions lies in its window: the keys and the buttons
// columns, the window's size, and where the window stands.
struct BindingsTable {
  int32_t keysX = 0, buttonsX = 0;
  int32_t columns = 0, rows = 0;
  int32_t left = 0, top = 0;
};
constexpr int32_t kBindingsHeaderY = 44;
constexpr int32_t kBindingsFirstRowY = 68;
// The table's columns for the bindings in force and the language in force;
// the window is also wide enough for the extra lines (Shift-JIS) it holds.
BindingsTable LayOutBindingsTable(const std::vector<std::string>& extraLines);
// One action's row: its name, its keys, its buttons. On the menu window
// (target nullptr) or straight onto a surface.
void DrawBindingsRow(const BindingsTable& table, int32_t action, int32_t y, uint32_t labelColour, uint32_t listColour,
                     Surface* target);
// The action's name, and its keys and buttons as a list cut to its column.
std::string ActionLabel(int32_t action);
std::string KeysText(int32_t action);
std::string ButtonsText(int32_t action);
// A controller button's name as the player knows it (its code).
std::string ButtonLabel(int32_t code);
// The controls page over the screen as it is, until any key or button
// (Game::ShowControls); and its drawing alone (the window's place and
// size come back).
BindingsTable DrawControlsPage(Surface& screen);
// The key binding screen's note under its rows (Shift-JIS): what the last
// key did, or the prompt.
std::string& KeyBindingNote();
// The menus' look at the waiting key: the Help key shows the controls page
// (and is taken, giving 0); anything else is returned and left waiting.
int32_t MenuReadKey(Game& game);

// ---- title menu ------------------------------------------------------------
constexpr int32_t kTitleItems = 10;
constexpr int32_t kTitleOpensSettings = -1;
// The code confirm returns for an item (kTitleOpensSettings for the settings).
int32_t TitleChoiceCode(int32_t item);
// Whether the item is drawn dark red / may be chosen, from the progress and
// the settings as they stand.
bool TitleItemDrawnUnavailable(Game& game, int32_t item);
bool TitleItemChoosable(Game& game, int32_t item);
// The item's text (Shift-JIS).
std::string TitleItemText(Game& game, int32_t item);

// ---- pause menu ------------------------------------------------------------
constexpr int32_t kPauseItems = 7;
bool PauseItemAvailable(Game& game, int32_t item);
// The frozen play screen as the play loop last drew it, drawn afresh into
// backBuffer (the pictures of the tile set as now loaded).
void DrawFrozenPlay(Game& game);

// ---- settings screen -------------------------------------------------------
// Rows 0 to 6 are the game's seven settings, row 7 the palette, row 8 the
// language, row 9 opens the key bindings, row 10 leaves.
constexpr int32_t kSettingsRows = 11;
constexpr int32_t kSettingsPaletteRow = 7;
constexpr int32_t kSettingsLanguageRow = 8;
constexpr int32_t kSettingsKeysRow = 9;
constexpr int32_t kSettingsLeaveRow = 10;
// The value a row's left (direction -1) or right (+1) gives. Rows 3 and 4
// give 1 (on) for left and 0 (off) for right; row 5 changes only in WAV mode
// (sasamiMode 3); the palette's row steps between 0 and 1, the language's
// through the languages, both stopping at either end; the last two rows
// never change.
int32_t SettingsAdjust(int32_t row, int32_t value, int32_t direction, int32_t sasamiMode, int32_t wavMissing);
// The setting a row shows and its stored name; rows 0 to the language's.
int32_t SettingsRowValue(Game& game, int32_t row);
const char* SettingsRowName(int32_t row);

// ---- stage chooser and records ---------------------------------------------
// What the stage chooser returns when it is left without a stage.
constexpr int32_t kNoStageChosen = -1;
// What the stage chooser returns when a stage of the player's own was chosen
// (Game::chosenUserStage names it).
constexpr int32_t kStageSelectUser = -2;
constexpr int32_t kStageSelectCollection = -3;  // Game::chosenCollection, chosenLevel
constexpr int32_t kStageSelectCode = -4;        // Game::chosenCode
// The stage number a direction key makes of n (1..reached).
int32_t StageSelectStep(int32_t n, int32_t key, int32_t reachedStage);
constexpr int32_t kStagesPerPage = 45;
// The records screen's fixed texts, and the entries of the page from stage
// `first`, onto overlaySurface.
void DrawRecordsHeadings();
void DrawRecordsEntries(Game& game, int32_t first);
// ---- the player's own stages ---------------------------------------------
struct UserStage;
// What a list says of a stage: its best record, or why it cannot be played
// (Shift-JIS).
std::string OwnStageInfo(Game& game, const UserStage& stage);
// A Shift-JIS text cut (at a whole character) to at most `width` pixels.
std::string FitText(const std::string& sjis, int32_t width);
// The list the editor opens a stage from (`selected` 0 is the new stage,
// entries from `top` shown), and the stage chooser's second list on stage
// `index` of userStageFolder.
void DrawEditorList(Game& game, int32_t selected, int32_t top, bool rebuild);
void DrawOwnStageSelect(Game& game, int32_t index, int32_t rebuild);
// ---- box-pushing collections ----------------------------------------------
// The lists of the stage chooser: the game's stages, the player's own, the
// collections, one collection's levels.
enum ChooserList : int32_t { kChooserStages = 0, kChooserOwn, kChooserCollections, kChooserLevels };
// The chooser's window on collection `index` of the library, and on level
// `level` (an index into its playable levels) of collection `collection`.
void DrawCollectionSelect(Game& game, int32_t index, int32_t rebuild);
void DrawLevelSelect(const Game& game, int32_t collection, int32_t level, int32_t rebuild);
// What a paste in the chooser came to: a line to show (*notice), levels
// taken into Pasted (*collection is now its index), or a stage code to play
// (Game::chosenCode holds it).
enum PasteOutcome : int32_t { kPasteNotice = 0, kPasteAdded, kPasteCode };
int32_t CollectionPaste(Game& game, int32_t list, int32_t* collection, int32_t level, std::string* notice);
// A file the player opened while the chooser offers it (the browser's file
// picker), taken into the collections folder: kPasteAdded with *collection on
// it, or kPasteNotice; -1 when no file is waiting.
int32_t CollectionFileOpened(Game& game, int32_t* collection, std::string* notice);
// The chooser's offer to open collection files, made and withdrawn.
void OfferCollectionFiles(bool offer);

// One entry of the records screen, Shift-JIS.
std::string StageInfoEntry(int32_t stageNumber, uint32_t bestTime, uint32_t bestSteps);
