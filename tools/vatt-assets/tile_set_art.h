// Tile set pictures: every ground and object picture of a 640 x 480 sheet at
// the positions the stage view reads, drawn from a recipe of colours.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"

struct TileTheme {
  int number = 0;
  std::string name;
  std::string style;  // garden, cave, factory
  Rgb grout, floor, floor2, wall, wall2, block, accent, water, water2, goal, ice, hole;
  Rgb arrow{60, 110, 200};  // arrow blocks, a colour apart from the crates'
};

// Reads the recipe file; false with a message when it cannot be read or a
// line is malformed.
bool LoadTileThemes(const std::string& path, std::vector<TileTheme>& themes, std::string& error);
// Draws the whole sheet; transparent pixels stand for the key (theme.grout).
Canvas DrawTileSet(const TileTheme& theme);
