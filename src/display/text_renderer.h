// Text of the game: Shift-JIS strings in the one 16-dot font, half-width
// characters 8 pixels wide and full-width ones 16, rendered on textSurface and
// copied from there: plain (black box and all) onto panelSurface, or bold
// with black transparent onto menuSurface or overlaySurface.
#pragma once

#include <cstdint>
#include <string>

#include "platform/surface.h"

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
