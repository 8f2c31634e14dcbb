// Text of the game: Shift-JIS strings in the one 16-dot font, half-width
// characters 8 pixels wide and full-width ones 16, rendered on textSurface and
// copied from there: plain (black box and all) onto panelSurface, or bold
// with black transparent onto menuSurface or overlaySurface.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/surface.h"
#include "text/text_catalogue.h"

// Opens the game's font (a step of the display's set-up). Returns 1, or 0 when
// no usable font file is installed: the game then says so and ends.
int OpenGameFont();
void CloseGameFont();
bool GameFontOpen();

// A 0x00BBGGRR colour in the surface layout's 16-bit form.
uint16_t ColourToPixel(uint32_t colour, PixelLayout layout);

// Width and height in pixels of a Shift-JIS text (height 16).
void MeasureText(const std::string& sjis, int32_t* width, int32_t* height);
// True when the font has a glyph for every character of the text.
bool FontCoversText(const std::string& sjis);

// Plain text at (x, y) of panelSurface on a black box of the text's size.
void DrawText(const std::string& sjis, int32_t x, int32_t y, uint32_t colour);
// Bold text (drawn twice one pixel apart, black transparent) at (x, y) of
// menuSurface (target 1) or overlaySurface (any other target); the text
// colour's pixel value joins the display's solid colours.
void DrawTextBold(const std::string& sjis, int32_t x, int32_t y, uint32_t colour, int32_t target);

// A text of the catalogues (text/text_catalogue.h) in the language in force,
// in Shift-JIS for drawing; converted once per language and id.
const std::string& GameText(const char* id);
// GameText(id) with its directives filled in; a %s value is Shift-JIS.
std::string GameTextFormat(const char* id, std::initializer_list<TextArg> args);

// Bold text as DrawTextBold draws it, onto any surface, without touching the
// display's solid colours (for pages drawn over whatever is on the screen).
void DrawTextBoldOn(Surface& target, const std::string& sjis, int32_t x, int32_t y, uint32_t colour);

// Tests: told of every text drawn, where and how large, and whether the font
// has all its glyphs. target: 0 panelSurface, 1 menuSurface, 2
// overlaySurface, 3 any other surface.
struct DrawnText {
  std::string sjis;
  int32_t x, y, width, height;
  int32_t target;
  uint32_t colour;
  bool covered;
};
void SetTextObserver(void (*observer)(const DrawnText& text));
