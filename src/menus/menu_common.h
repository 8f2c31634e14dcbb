// What every menu screen shares: text colours, the direction tests, the
// Shift-JIS texts, the per-frame step and the rules of each screen that can
// be checked without drawing.
#pragma once

#include <cstdint>
#include <string>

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

// A whole-screen copy from viewSurface to backBuffer.
void CopyViewToBack();
// The common frame end: view to back buffer, the cursor, present, two
// refreshes' wait.
void MenuFrame(int32_t cursorX, int32_t cursorY);
// Runs the common frame's redraw test: clears redrawPending and returns true
// when the display was restored since the last frame, with viewSurface put
// back to savedScreen (the screen without its windows) for the caller to
// draw its windows again.
bool TakeRedrawPending();

// ---- title menu ------------------------------------------------------------
constexpr int32_t kTitleItems = 9;
constexpr int32_t kTitleOpensSettings = -1;
// The code confirm returns for an item (kTitleOpensSettings for the settings).
int32_t TitleChoiceCode(int32_t item);
// Whether the item is drawn dark red / may be chosen, from the progress and
// the settings as they stand.
bool TitleItemDrawnUnavailable(int32_t item);
bool TitleItemChoosable(int32_t item);
// The item's text (Shift-JIS).
std::string TitleItemText(int32_t item);

// ---- pause menu ------------------------------------------------------------
constexpr int32_t kPauseItems = 7;
bool PauseItemAvailable(int32_t item);

// ---- settings screen -------------------------------------------------------
constexpr int32_t kSettingsRows = 8;
// The value a row's left (direction -1) or right (+1) gives. Rows 3 and 4
// give 1 (on) for left and 0 (off) for right; row 5 changes only in WAV mode
// (sasamiMode 3); row 7 never changes.
int32_t SettingsAdjust(int32_t row, int32_t value, int32_t direction, int32_t sasamiMode, int32_t wavMissing);
// The setting a row shows and its stored name; rows 0..6.
int32_t SettingsRowValue(int32_t row);
const char* SettingsRowName(int32_t row);

// ---- stage chooser and records ---------------------------------------------
// What the stage chooser returns when it is left without a stage.
constexpr int32_t kNoStageChosen = -1;
// The stage number a direction key makes of n (1..reached).
int32_t StageSelectStep(int32_t n, int32_t key, int32_t reachedStage);
constexpr int32_t kStagesPerPage = 45;
// One entry of the records screen, Shift-JIS.
std::string StageInfoEntry(int32_t stageNumber, uint32_t bestTime, uint32_t bestSteps);
