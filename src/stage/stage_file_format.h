// The stage file: three 64 x 64 layers, the warps, the start cell, the extent,
// the view start, the tile set number and the tune, one byte each, no header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "play/stage.h"

constexpr size_t kStageFileBaseSize = 12300;  // with no warps; each warp adds 4

// Fills the file's fields of `out` (layers, warps, start, extent, view start,
// tile set, tune) from the plain file contents. A damaged file (shorter than its
// fields, more than 64 warps, a warp, start or view cell outside the grid, a
// width or height of 0 or above 64, a view start whose window shows no cell of
// the extent, a ground code above kMaxDrawableGround) leaves `out` untouched
// and returns 0 with the reason; bytes after the last field are ignored.
// Returns 1 when loaded.
int ParseStageFile(const uint8_t* data, size_t size, Stage& out, std::string* reason);
// Whether the first window of the view, from (viewX, viewY), holds at least
// one cell of a width x height stage.
bool ViewStartShowsStage(int32_t viewX, int32_t viewY, int32_t width, int32_t height);
// The stage file of the record's file fields.
std::vector<uint8_t> WriteStageFile(const Stage& s);
