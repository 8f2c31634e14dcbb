// The stage text format: a stage written by hand as a map of one character per
// cell (a legend of the common ground and object combinations, `define`d
// characters and [ground,object] escapes for every other cell) with lines for
// the tile set, tune, extent, view start, start cell, warps and the third
// layer.
#pragma once

#include <cstdint>
#include <string>

#include "play/stage.h"

// Fills the stage file's fields of `out` from the text (cells not given are
// wall with no object). Returns 1, or 0 with one line naming the line and
// column of the fault.
int CompileStageText(const std::string& text, Stage& out, std::string* error);
// The text of the stage's file fields; compiling it gives the same record.
std::string DecompileStage(const Stage& s);

// The built-in legend: character, ground code, object code, whether the
// character stands there at the start.
struct LegendEntry {
  char symbol;
  uint8_t ground;
  uint8_t object;
  bool start;
  const char* meaning;
};
extern const LegendEntry kStageLegend[];
extern const int32_t kStageLegendSize;
