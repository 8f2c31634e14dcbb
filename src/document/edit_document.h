// The stage being edited and the history of its edits: the layers, the start
// cell, the warps, the extent, the view start, the tile set and the tune, with
// undo and redo without limit. An undo step holds only what it changed (the
// cells, and the rest of the stage before and after), so a long session costs
// little memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "play/stage.h"

// Everything of the stage but its cells.
struct EditHeader {
  std::vector<Warp> warps;
  bool hasStart = false;
  int32_t startX = 0, startY = 0;
  int32_t width = 15, height = 15;
  int32_t viewX = 0, viewY = 0;
  int32_t tileSet = 0;
  int32_t music = 0;  // 0: the tile set's own tune
  bool operator==(const EditHeader& other) const;
};

constexpr int32_t kNewStageSize = 15;

class EditDocument {
 public:
  EditDocument() { New(); }

  // A new stage: a kNewStageSize square room of floor walled round, the rest
  // of the grid wall, no start cell yet, no warps; the history empty.
  void New();
  // The file fields of a stage (as compiled from its text); the history empty.
  void Load(const Stage& stage);
  // The file fields into `out` (a stage without a start cell gets (0, 0)).
  void ToStage(Stage* out) const;

  uint8_t Ground(int32_t x, int32_t y) const { return InGrid(x, y) ? ground_[CellIndex(x, y)] : 1; }
  uint8_t Object(int32_t x, int32_t y) const { return InGrid(x, y) ? object_[CellIndex(x, y)] : 0; }
  const uint8_t* GroundLayer() const { return ground_; }
  const uint8_t* ObjectLayer() const { return object_; }
  const uint8_t* ExtraLayer() const { return extra_; }
  const EditHeader& Header() const { return header_; }

  // Edits made between Begin and End are one undo step (a stroke of the
  // mouse, a filled rectangle); an edit outside a pair is a step of its own.
  // A step that changed nothing is not kept.
  void Begin();
  void End();
  bool InStep() const { return depth_ > 0; }

  // Each returns true when it changed something. Cells outside the grid are
  // left alone.
  bool SetGround(int32_t x, int32_t y, uint8_t ground);
  bool SetObject(int32_t x, int32_t y, uint8_t object);
  // The start cell; a block standing there is taken away.
  bool PlaceStart(int32_t x, int32_t y);
  // A warp from (fx, fy) to (tx, ty), replacing a warp from the same cell.
  // Refused (false) with kMaxWarps warps already there.
  bool PlaceWarp(int32_t fx, int32_t fy, int32_t tx, int32_t ty);
  // Takes away every warp that leaves from or leads to the cell.
  bool RemoveWarpsAt(int32_t x, int32_t y);
  // Erasing a cell takes its block; a cell without one loses its warps; a
  // cell with neither becomes floor.
  bool Erase(int32_t x, int32_t y);
  // The extent (1..64 each way); the view start is moved in when it would
  // show nothing of the stage. What a smaller extent leaves outside goes (the
  // cells become wall without blocks, the start and the warps there go), all
  // in the same undo step.
  bool SetSize(int32_t width, int32_t height);
  // Whether the last column (right) or the last row (bottom) of the extent
  // holds anything but walls: after a shrink, the stage's edge is open.
  bool EdgeOpen(bool right) const;
  // Closes that edge with walls: its cells become wall without blocks, and
  // the start and the warps there go. One undo step.
  bool CloseEdge(bool right);
  bool SetViewStart(int32_t x, int32_t y);
  bool SetTileSet(int32_t tileSet);
  bool SetMusic(int32_t music);

  bool Undo();
  bool Redo();
  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < steps_.size(); }
  size_t UndoSteps() const { return done_; }

  // Grows with every change of the stage (an edit, an undo, a redo, a load).
  uint64_t Revision() const { return revision_; }

  // Whether the stage differs from what was last saved (or loaded).
  bool Dirty() const { return savedAt_ != static_cast<int64_t>(done_); }
  void MarkSaved() { savedAt_ = static_cast<int64_t>(done_); }

 private:
  struct CellChange {
    uint16_t index;
    uint8_t layer;  // 0 ground, 1 object
    uint8_t before, after;
  };
  struct Step {
    std::vector<CellChange> cells;
    EditHeader before, after;
  };
  // Changes a cell of the open step (every edit opens one of its own when
  // none is open, so an edit outside Begin/End is a step alone).
  void SetCell(uint8_t layer, int32_t index, uint8_t value);
  void Reset();
  // Makes a cell wall without a block, without the start and warps (inside
  // an open step).
  void WallCell(int32_t x, int32_t y);

  uint8_t ground_[kGridCells];
  uint8_t object_[kGridCells];
  uint8_t extra_[kGridCells];
  EditHeader header_;

  std::vector<Step> steps_;
  size_t done_ = 0;      // steps in effect; steps_[done_..] is the redo tail
  int64_t savedAt_ = 0;  // done_ when last saved; -1 when that point is gone
  int32_t depth_ = 0;    // Begin/End nesting
  uint64_t revision_ = 0;
  Step open_;
};
