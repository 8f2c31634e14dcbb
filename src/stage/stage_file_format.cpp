#include "stage/stage_file_format.h"

#include <cstring>

namespace {

std::string CellText(int32_t x, int32_t y) {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

}  // namespace

int ParseStageFile(const uint8_t* data, size_t size, Stage& out, std::string* reason) {
  auto fail = [reason](const std::string& why) {
    if (reason) *reason = why;
    return 0;
  };
  if (size < 12290) {
    return fail("file is " + std::to_string(size) + " bytes, shorter than its three layers and warp count (12290)");
  }
  const uint32_t warpCount = data[12289];
  if (warpCount > static_cast<uint32_t>(kMaxWarps)) {
    return fail("warp count " + std::to_string(warpCount) + " is above 64");
  }
  const size_t need = kStageFileBaseSize + 4 * static_cast<size_t>(warpCount);
  if (size < need) {
    return fail("file is " + std::to_string(size) + " bytes, but " + std::to_string(warpCount) + " warps need " +
                std::to_string(need));
  }
  const uint8_t* w = data + 12290;
  for (uint32_t i = 0; i < warpCount; ++i) {
    const uint8_t* e = w + 4 * i;
    if (!InGrid(e[0], e[1]) || !InGrid(e[2], e[3])) {
      return fail("warp " + std::to_string(i + 1) + " from " + CellText(e[0], e[1]) + " to " + CellText(e[2], e[3]) +
                  " leaves the 64 x 64 grid");
    }
  }
  const uint8_t* t = w + 4 * warpCount;
  if (!InGrid(t[0], t[1])) return fail("start cell " + CellText(t[0], t[1]) + " is outside the 64 x 64 grid");
  if (t[2] == 0 || t[2] > kGridSize) return fail("stage width " + std::to_string(t[2]) + " is not 1..64");
  if (t[3] == 0 || t[3] > kGridSize) return fail("stage height " + std::to_string(t[3]) + " is not 1..64");
  if (!InGrid(t[4], t[5])) return fail("view start " + CellText(t[4], t[5]) + " is outside the 64 x 64 grid");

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
  return out;
}
