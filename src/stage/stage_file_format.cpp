#include "stage/stage_file_format.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// printf-style text of a reason.
std::string Reason(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Reason(const char* format, ...) {
  char text[160];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

}  // namespace

bool ViewStartShowsStage(int32_t viewX, int32_t viewY, int32_t width, int32_t height) {
  // The window reaches right and down from its start, and the extent starts
  // at the grid's corner.
  return viewX >= 0 && viewY >= 0 && viewX < width && viewY < height;
}

int ParseStageFile(const uint8_t* data, size_t size, Stage& out, std::string* reason) {
  auto fail = [reason](const std::string& why) {
    if (reason) *reason = why;
    return 0;
  };
  if (size < 12290) {
    return fail(Reason("file is %zu bytes, shorter than its three layers and warp count (12290)", size));
  }
  const uint32_t warpCount = data[12289];
  if (warpCount > static_cast<uint32_t>(kMaxWarps)) return fail(Reason("warp count %u is above 64", warpCount));
  const size_t need = kStageFileBaseSize + 4 * static_cast<size_t>(warpCount);
  if (size < need) return fail(Reason("file is %zu bytes, but %u warps need %zu", size, warpCount, need));
  const uint8_t* w = data + 12290;
  for (uint32_t i = 0; i < warpCount; ++i) {
    const uint8_t* e = w + 4 * i;
    if (!InGrid(e[0], e[1]) || !InGrid(e[2], e[3])) {
      return fail(Reason("warp %u from (%d, %d) to (%d, %d) leaves the 64 x 64 grid", i + 1, e[0], e[1], e[2], e[3]));
    }
  }
  const uint8_t* t = w + 4 * warpCount;
  if (!InGrid(t[0], t[1])) return fail(Reason("start cell (%d, %d) is outside the 64 x 64 grid", t[0], t[1]));
  if (t[2] == 0 || t[2] > kGridSize) return fail(Reason("stage width %d is not 1..64", t[2]));
  if (t[3] == 0 || t[3] > kGridSize) return fail(Reason("stage height %d is not 1..64", t[3]));
  if (!InGrid(t[4], t[5])) return fail(Reason("view start (%d, %d) is outside the 64 x 64 grid", t[4], t[5]));
  // The camera only follows the character inside the extent, so a first
  // window beyond it would show nothing of the stage for good.
  if (!ViewStartShowsStage(t[4], t[5], t[2], t[3])) {
    return fail(Reason("view start (%d, %d) shows no cell of the %d x %d stage", t[4], t[5], t[2], t[3]));
  }
  for (int32_t i = 0; i < kGridCells; ++i) {
    if (data[i] > kMaxDrawableGround) {
      return fail(Reason("ground code %d at (%d, %d) cannot be drawn (codes are 0..%d)", data[i], i % kGridSize,
                         i / kGridSize, kMaxDrawableGround));
    }
  }

  std::memcpy(out.groundTiles, data, kGridCells);
  std::memcpy(out.objectTiles, data + kGridCells, kGridCells);
  std::memcpy(out.extraTiles, data + 2 * kGridCells, kGridCells);
  out.warpCount = static_cast<uint8_t>(warpCount);
  for (uint32_t i = 0; i < warpCount; ++i) {
    const uint8_t* e = w + 4 * i;
    out.warps[i] = Warp{e[0], e[1], e[2], e[3], 0};
  }
  out.playerX = t[0];
  out.playerY = t[1];
  out.stageWidth = t[2];
  out.stageHeight = t[3];
  out.viewStartX = t[4];
  out.viewStartY = t[5];
  out.tileSetNumber = t[6];
  out.musicNumber = t[7];
  return 1;
}

std::vector<uint8_t> WriteStageFile(const Stage& s) {
  const uint32_t warpCount = s.warpCount <= kMaxWarps ? s.warpCount : kMaxWarps;
  std::vector<uint8_t> out(kStageFileBaseSize + 4 * warpCount, 0);
  std::memcpy(out.data(), s.groundTiles, kGridCells);
  std::memcpy(out.data() + kGridCells, s.objectTiles, kGridCells);
  std::memcpy(out.data() + 2 * kGridCells, s.extraTiles, kGridCells);
  out[12289] = static_cast<uint8_t>(warpCount);
  uint8_t* w = out.data() + 12290;
  for (uint32_t i = 0; i < warpCount; ++i) {
    w[4 * i] = s.warps[i].fromX;
    w[4 * i + 1] = s.warps[i].fromY;
    w[4 * i + 2] = s.warps[i].toX;
    w[4 * i + 3] = s.warps[i].toY;
  }
  uint8_t* t = w + 4 * warpCount;
  t[0] = static_cast<uint8_t>(s.playerX);
  t[1] = static_cast<uint8_t>(s.playerY);
  t[2] = static_cast<uint8_t>(s.stageWidth);
  t[3] = static_cast<uint8_t>(s.stageHeight);
  t[4] = static_cast<uint8_t>(s.viewStartX);
  t[5] = static_cast<uint8_t>(s.viewStartY);
  t[6] = s.tileSetNumber;
  t[7] = s.musicNumber;
  return out;
}
