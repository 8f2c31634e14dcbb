#include "document/edit_document.h"

#include <algorithm>
#include <cstring>

#include "play/tile_codes.h"

namespace {

bool SameWarp(const Warp& a, const Warp& b) {
  return a.fromX == b.fromX && a.fromY == b.fromY && a.toX == b.toX && a.toY == b.toY;
}

}  // namespace

bool EditHeader::operator==(const EditHeader& o) const {
  return warps.size() == o.warps.size() && std::equal(warps.begin(), warps.end(), o.warps.begin(), SameWarp) &&
         hasStart == o.hasStart && startX == o.startX && startY == o.startY && width == o.width && height == o.height &&
         viewX == o.viewX && viewY == o.viewY && tileSet == o.tileSet && music == o.music;
}

void EditDocument::Reset() {
  ++revision_;
  steps_.clear();
  done_ = 0;
  savedAt_ = 0;
  depth_ = 0;
  open_ = Step{};
}

void EditDocument::New() {
  std::memset(ground_, kGroundWall, sizeof ground_);
  std::memset(object_, 0, sizeof object_);
  std::memset(extra_, 0, sizeof extra_);
  for (int32_t y = 1; y < kNewStageSize - 1; ++y)
    for (int32_t x = 1; x < kNewStageSize - 1; ++x) ground_[CellIndex(x, y)] = kGroundFloor;
  header_ = EditHeader{};
  header_.width = header_.height = kNewStageSize;
  Reset();
}

void EditDocument::Load(const Stage& s) {
  std::memcpy(ground_, s.groundTiles, sizeof ground_);
  std::memcpy(object_, s.objectTiles, sizeof object_);
  std::memcpy(extra_, s.extraTiles, sizeof extra_);
  header_ = EditHeader{};
  const int32_t warps = std::min<int32_t>(s.warpCount, kMaxWarps);
  header_.warps.assign(s.warps, s.warps + warps);
  header_.hasStart = true;
  header_.startX = s.playerX;
  header_.startY = s.playerY;
  header_.width = s.stageWidth;
  header_.height = s.stageHeight;
  header_.viewX = s.viewStartX;
  header_.viewY = s.viewStartY;
  header_.tileSet = s.tileSetNumber;
  header_.music = s.musicNumber;
  Reset();
}

void EditDocument::ToStage(Stage* out) const {
  std::memcpy(out->groundTiles, ground_, sizeof ground_);
  std::memcpy(out->objectTiles, object_, sizeof object_);
  std::memcpy(out->extraTiles, extra_, sizeof extra_);
  out->warpCount = static_cast<uint8_t>(std::min<size_t>(header_.warps.size(), kMaxWarps));
  for (int32_t i = 0; i < out->warpCount; ++i) {
    out->warps[i] = header_.warps[i];
    out->warps[i].spare = 0;
  }
  out->playerX = header_.hasStart ? header_.startX : 0;
  out->playerY = header_.hasStart ? header_.startY : 0;
  out->stageWidth = header_.width;
  out->stageHeight = header_.height;
  out->viewStartX = header_.viewX;
  out->viewStartY = header_.viewY;
  out->tileSetNumber = static_cast<uint8_t>(header_.tileSet);
  out->musicNumber = static_cast<uint8_t>(header_.music);
}

void EditDocument::Begin() {
  if (depth_++ == 0) {
    open_ = Step{};
    open_.before = header_;
  }
}

void EditDocument::End() {
  if (depth_ == 0 || --depth_ > 0) return;
  open_.after = header_;
  if (open_.cells.empty() && open_.before == open_.after) return;
  steps_.resize(done_);
  if (savedAt_ > static_cast<int64_t>(done_)) savedAt_ = -1;  // the saved stage is no longer on the way
  steps_.push_back(std::move(open_));
  open_ = Step{};
  ++done_;
  ++revision_;
}

void EditDocument::SetCell(uint8_t layer, int32_t index, uint8_t value) {
  uint8_t& cell = layer == 0 ? ground_[index] : object_[index];
  if (cell == value) return;
  open_.cells.push_back(CellChange{static_cast<uint16_t>(index), layer, cell, value});
  cell = value;
}

bool EditDocument::SetGround(int32_t x, int32_t y, uint8_t ground) {
  if (!InGrid(x, y) || ground > kMaxDrawableGround || Ground(x, y) == ground) return false;
  Begin();
  SetCell(0, CellIndex(x, y), ground);
  End();
  return true;
}

bool EditDocument::SetObject(int32_t x, int32_t y, uint8_t object) {
  if (!InGrid(x, y) || Object(x, y) == object) return false;
  Begin();
  SetCell(1, CellIndex(x, y), object);
  End();
  return true;
}

bool EditDocument::PlaceStart(int32_t x, int32_t y) {
  if (!InGrid(x, y)) return false;
  const bool moved = !header_.hasStart || header_.startX != x || header_.startY != y;
  if (!moved && Object(x, y) == 0) return false;
  Begin();
  SetCell(1, CellIndex(x, y), 0);
  header_.hasStart = true;
  header_.startX = x;
  header_.startY = y;
  End();
  return true;
}

bool EditDocument::PlaceWarp(int32_t fx, int32_t fy, int32_t tx, int32_t ty) {
  if (!InGrid(fx, fy) || !InGrid(tx, ty)) return false;
  const Warp warp{static_cast<uint8_t>(fx), static_cast<uint8_t>(fy), static_cast<uint8_t>(tx),
                  static_cast<uint8_t>(ty), 0};
  for (Warp& w : header_.warps) {
    if (w.fromX != fx || w.fromY != fy) continue;
    if (SameWarp(w, warp)) return false;
    Begin();
    w = warp;
    End();
    return true;
  }
  if (header_.warps.size() >= static_cast<size_t>(kMaxWarps)) return false;
  Begin();
  header_.warps.push_back(warp);
  End();
  return true;
}

bool EditDocument::RemoveWarpsAt(int32_t x, int32_t y) {
  auto touches = [x, y](const Warp& w) { return (w.fromX == x && w.fromY == y) || (w.toX == x && w.toY == y); };
  if (std::none_of(header_.warps.begin(), header_.warps.end(), touches)) return false;
  Begin();
  header_.warps.erase(std::remove_if(header_.warps.begin(), header_.warps.end(), touches), header_.warps.end());
  End();
  return true;
}

bool EditDocument::Erase(int32_t x, int32_t y) {
  if (!InGrid(x, y)) return false;
  if (Object(x, y) != 0) return SetObject(x, y, 0);
  if (RemoveWarpsAt(x, y)) return true;
  return SetGround(x, y, kGroundFloor);
}

void EditDocument::WallCell(int32_t x, int32_t y) {
  SetCell(0, CellIndex(x, y), kGroundWall);
  SetCell(1, CellIndex(x, y), 0);
  if (header_.hasStart && header_.startX == x && header_.startY == y) {
    header_.hasStart = false;
    header_.startX = header_.startY = 0;
  }
  auto touches = [x, y](const Warp& w) { return (w.fromX == x && w.fromY == y) || (w.toX == x && w.toY == y); };
  header_.warps.erase(std::remove_if(header_.warps.begin(), header_.warps.end(), touches), header_.warps.end());
}

bool EditDocument::SetSize(int32_t width, int32_t height) {
  width = std::clamp(width, 1, kGridSize);
  height = std::clamp(height, 1, kGridSize);
  if (width == header_.width && height == header_.height) return false;
  Begin();
  // What the smaller extent leaves outside goes, as a new stage has nothing
  // beyond its extent: the saved text and the test play hold only the stage.
  for (int32_t y = 0; y < kGridSize; ++y) {
    for (int32_t x = 0; x < kGridSize; ++x) {
      const bool wasInside = x < header_.width && y < header_.height;
      if (wasInside && (x >= width || y >= height)) WallCell(x, y);
    }
  }
  header_.width = width;
  header_.height = height;
  header_.viewX = std::min(header_.viewX, width - 1);
  header_.viewY = std::min(header_.viewY, height - 1);
  End();
  return true;
}

bool EditDocument::EdgeOpen(bool right) const {
  const int32_t cells = right ? header_.height : header_.width;
  for (int32_t i = 0; i < cells; ++i) {
    const int32_t x = right ? header_.width - 1 : i, y = right ? i : header_.height - 1;
    if (Ground(x, y) != kGroundWall || Object(x, y) != 0) return true;
  }
  return false;
}

bool EditDocument::CloseEdge(bool right) {
  if (!EdgeOpen(right)) return false;
  Begin();
  const int32_t cells = right ? header_.height : header_.width;
  for (int32_t i = 0; i < cells; ++i) WallCell(right ? header_.width - 1 : i, right ? i : header_.height - 1);
  End();
  return true;
}

bool EditDocument::SetViewStart(int32_t x, int32_t y) {
  x = std::clamp(x, 0, header_.width - 1);
  y = std::clamp(y, 0, header_.height - 1);
  if (x == header_.viewX && y == header_.viewY) return false;
  Begin();
  header_.viewX = x;
  header_.viewY = y;
  End();
  return true;
}

bool EditDocument::SetTileSet(int32_t tileSet) {
  tileSet = std::clamp(tileSet, 0, 255);
  if (tileSet == header_.tileSet) return false;
  Begin();
  header_.tileSet = tileSet;
  End();
  return true;
}

bool EditDocument::SetMusic(int32_t music) {
  music = std::clamp(music, 0, 255);
  if (music == header_.music) return false;
  Begin();
  header_.music = music;
  End();
  return true;
}

bool EditDocument::Undo() {
  if (depth_ > 0 || done_ == 0) return false;
  const Step& step = steps_[--done_];
  for (auto it = step.cells.rbegin(); it != step.cells.rend(); ++it)
    (it->layer == 0 ? ground_ : object_)[it->index] = it->before;
  header_ = step.before;
  ++revision_;
  return true;
}

bool EditDocument::Redo() {
  if (depth_ > 0 || done_ >= steps_.size()) return false;
  const Step& step = steps_[done_++];
  for (const CellChange& c : step.cells) (c.layer == 0 ? ground_ : object_)[c.index] = c.after;
  header_ = step.after;
  ++revision_;
  return true;
}
