// The information panel beside the stage view (mini-map, character marker,
// stage number, steps and times), the animated menu cursor and the
// translucent menu windows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/surface.h"

class Surface;
struct Progress;
struct Stage;

class ScreenUi {
 public:
  // Menu cursor animation: cursorSequence[cursorFrame] is the cell drawn next.
  int32_t cursorFrame = 0;
  int32_t cursorSequence[6] = {0, 1, 2, 3, 2, 1};

  // The menu window built last (cells of 16 x 16 pixels) and the weight its
  // next showing is blended with: 130 after a build, 0 once it has been shown
  // on viewSurface or panelSurface (later showings only refresh the text).
  int32_t windowColumns = 0;
  int32_t windowRows = 0;
  int32_t windowStyle = 0;
  int32_t windowAlpha = 130;

  void InitCursor();
  // full 1 renders the seven texts again; the panel region is always copied
  // to backBuffer with the character marker over the mini-map.
  void DrawPanel(const Stage& stage, const Progress& progress, int32_t full);
  // Draws the mini-map cells whose ground or object changed since the stage
  // view last drew them; call it before DrawView.
  void DrawMiniMap(const Stage& stage);
  // value in full-width digits (Shift-JIS), right-aligned in width characters,
  // padded with full-width spaces or, with zeroPad 1, full-width zeros.
  static std::string FormatWide(int32_t value, int32_t width, int32_t zeroPad);
  // A time in frames as full-width "mm：ss．hh" (Shift-JIS).
  static std::string FormatTime(uint32_t frames);
  // The cursor with its top-left at (x, y) of backBuffer; advances the
  // animation. A cursor not wholly on the screen is not drawn.
  void DrawCursor(int32_t x, int32_t y);
  // Refills the panel background of panelSurface from talkSheet.
  void RestorePanelBackground();

  // Menu windows (src/menus/menu_window.cpp): an empty frame of columns x rows
  // cells built on menuSurface, and its showing on a target (0 backBuffer,
  // 1 viewSurface, 2 panelSurface).
  void BuildWindow(int32_t columns, int32_t rows, int32_t style);
  void ShowWindow(int32_t x, int32_t y, int32_t target);

  // [System] StackedWindows: a window shown on viewSurface over another one
  // still standing there hides the text of the one beneath (its frame and
  // tint stay). Off (0), the texts of both show through each other, as they
  // always did.
  bool stackedWindows = true;

 private:
  // A window standing on viewSurface: where it is, what lay under it, its
  // frame without its text, the weight it was blended with, and a hash of
  // its pixels once shown (a window the screen was since drawn over no
  // longer matches).
  struct StandingWindow {
    Rect rect;
    Surface under, frame;
    int32_t alpha = 0;
    uint64_t shownHash = 0;
  };
  // Hides the text of the windows beneath `over` within it.
  void HideCoveredText(const Rect& over);
  std::vector<std::unique_ptr<StandingWindow>> standing_;
  Surface builtFrame_;  // the frame of the window built last, before its text
};

extern ScreenUi gScreenUi;
