// The editor's stage and its history: every edit undoes and redoes exactly
// (checked against snapshots over a random session), a stroke is one step, a
// step that changed nothing is no step, and the saved mark follows the
// history. Saving and reopening gives the same text and stage file.
#include "document/edit_document.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "document/palette.h"
#include "play/tile_codes.h"
#include "stage/stage_file_format.h"
#include "stage/stage_text.h"

namespace {

std::vector<uint8_t> FileOf(const EditDocument& d) {
  auto s = std::make_unique<Stage>();
  d.ToStage(s.get());
  return WriteStageFile(*s);
}

// What the document holds, whole: its stage file and whether it has a start.
std::vector<uint8_t> Snapshot(const EditDocument& d) {
  std::vector<uint8_t> bytes = FileOf(d);
  bytes.push_back(d.Header().hasStart ? 1 : 0);
  return bytes;
}

}  // namespace

TEST(EditDocumentTest, RandomEditsUndoAndRedoExactly) {
  std::mt19937 random(18);
  EditDocument d;
  std::vector<std::vector<uint8_t>> states{Snapshot(d)};
  for (int32_t i = 0; i < 400; ++i) {
    const int32_t x = static_cast<int32_t>(random() % 20), y = static_cast<int32_t>(random() % 20);
    const int32_t what = static_cast<int32_t>(random() % 7);
    bool changed = false;
    if (what == 0) {
      d.Begin();  // a stroke over a few cells
      for (int32_t k = 0; k < 4; ++k) changed |= ApplyPaletteItem(d, kPalette[random() % kPaletteSize], x + k, y);
      d.End();
    } else if (what == 1) {
      changed = d.PlaceWarp(x, y, static_cast<int32_t>(random() % 20), static_cast<int32_t>(random() % 20));
    } else if (what == 2) {
      changed = d.SetSize(1 + static_cast<int32_t>(random() % 64), 1 + static_cast<int32_t>(random() % 64));
    } else if (what == 3) {
      changed = d.SetViewStart(x, y);
    } else if (what == 4) {
      d.Begin();
      changed = d.SetTileSet(static_cast<int32_t>(random() % 3));
      changed |= d.SetMusic(static_cast<int32_t>(random() % 8));
      d.End();
    } else if (what == 5) {
      changed = d.Erase(x, y);
    } else if (d.CanUndo() && random() % 3 == 0) {
      // Undo a little and go on from there: the redo tail goes.
      ASSERT_TRUE(d.Undo());
      states.pop_back();
      ASSERT_EQ(Snapshot(d), states.back());
      continue;
    }
    if (changed) states.push_back(Snapshot(d));
    ASSERT_EQ(d.UndoSteps() + 1, states.size()) << "a step that changed nothing was kept, or one was lost";
  }
  // All the way back, and forward again.
  for (size_t i = states.size() - 1; i > 0; --i) {
    ASSERT_TRUE(d.Undo());
    ASSERT_EQ(Snapshot(d), states[i - 1]) << i;
  }
  EXPECT_FALSE(d.Undo());
  for (size_t i = 1; i < states.size(); ++i) {
    ASSERT_TRUE(d.Redo());
    ASSERT_EQ(Snapshot(d), states[i]) << i;
  }
  EXPECT_FALSE(d.Redo());
}

TEST(EditDocumentTest, CellsWarpsAndTheStart) {
  EditDocument d;
  EXPECT_FALSE(d.Header().hasStart);
  EXPECT_EQ(d.Ground(0, 0), 1);
  EXPECT_EQ(d.Ground(1, 1), 0);
  EXPECT_EQ(d.Ground(64, 0), 1);  // outside the grid: wall, and never written
  EXPECT_FALSE(d.SetGround(64, 0, 0));
  EXPECT_FALSE(d.SetGround(1, 1, kRedrawMarker));

  ASSERT_TRUE(d.SetObject(3, 3, 1));
  ASSERT_TRUE(d.PlaceStart(3, 3));  // the block on the start goes
  EXPECT_EQ(d.Object(3, 3), 0);
  EXPECT_FALSE(d.PlaceStart(3, 3));

  ASSERT_TRUE(d.PlaceWarp(2, 2, 5, 5));
  ASSERT_TRUE(d.PlaceWarp(2, 2, 6, 6));  // the same entry: its exit moves
  ASSERT_EQ(d.Header().warps.size(), 1u);
  EXPECT_EQ(d.Header().warps[0].toX, 6);
  for (int32_t i = 1; i < kMaxWarps; ++i) ASSERT_TRUE(d.PlaceWarp(i % 64, 10 + i / 64, 1, 1));
  EXPECT_FALSE(d.PlaceWarp(20, 20, 1, 1)) << "a 65th warp";

  // Erasing takes the block first, then the warps, then the ground.
  ASSERT_TRUE(d.SetObject(2, 2, 7));
  ASSERT_TRUE(d.Erase(2, 2));
  EXPECT_EQ(d.Object(2, 2), 0);
  EXPECT_EQ(d.Header().warps.size(), 64u);
  ASSERT_TRUE(d.Erase(2, 2));
  EXPECT_EQ(d.Header().warps.size(), 63u);
  ASSERT_TRUE(d.SetGround(2, 2, 30));
  ASSERT_TRUE(d.Erase(2, 2));
  EXPECT_EQ(d.Ground(2, 2), 0);
  EXPECT_FALSE(d.Erase(2, 2));
}

TEST(EditDocumentTest, TheExtentKeepsTheViewStartOnTheStage) {
  EditDocument d;
  ASSERT_TRUE(d.SetSize(40, 30));
  ASSERT_TRUE(d.SetViewStart(35, 25));
  ASSERT_TRUE(d.SetSize(20, 64));
  EXPECT_EQ(d.Header().viewX, 19);
  EXPECT_EQ(d.Header().viewY, 25);
  EXPECT_FALSE(d.SetSize(20, 99)) << "clamped to 1..64: no change";
  EXPECT_TRUE(d.SetSize(0, 0));
  EXPECT_EQ(d.Header().width, 1);
  EXPECT_EQ(d.Header().viewX, 0);
  ASSERT_TRUE(d.Undo());  // the view start comes back with the extent
  EXPECT_EQ(d.Header().width, 20);
  EXPECT_EQ(d.Header().viewX, 19);
  EXPECT_EQ(d.Header().viewY, 25);
}

// A smaller extent takes what it leaves outside with it (in the same undo
// step): the saved text and the test play hold only the stage, not the old
// border around open floor. The new edge, open after the shrink, is closed
// with walls on request.
TEST(EditDocumentTest, ShrinkingCropsAndTheNewEdgeCanBeClosed) {
  EditDocument d;  // a 15 x 15 room walled round
  ASSERT_TRUE(d.PlaceStart(12, 2));
  ASSERT_TRUE(d.SetObject(3, 12, kObjectBlock));
  ASSERT_TRUE(d.PlaceWarp(2, 2, 13, 13));
  const std::vector<uint8_t> before = Snapshot(d);
  ASSERT_TRUE(d.SetSize(11, 7));
  for (int32_t y = 0; y < kGridSize; ++y) {
    for (int32_t x = 0; x < kGridSize; ++x) {
      const bool outside = x >= 11 || y >= 7;
      if (outside) {
        ASSERT_TRUE(d.Ground(x, y) == kGroundWall && d.Object(x, y) == 0) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(d.Ground(5, 5), kGroundFloor);  // inside: as it was
  EXPECT_FALSE(d.Header().hasStart);        // the start stood outside
  EXPECT_TRUE(d.Header().warps.empty());    // the warp led outside
  // The saved text: the 11 x 7 stage and the ring of wall beyond it, not the
  // old 15 x 15 room.
  auto made = std::make_unique<Stage>();
  d.ToStage(made.get());
  const std::string text = DecompileStage(*made);
  std::istringstream lines(text.substr(text.find("map\n") + 4));
  int32_t rows = 0;
  for (std::string line; std::getline(lines, line) && line != "end"; ++rows)
    EXPECT_LE(line.size(), 12u) << line << "\n" << text;
  EXPECT_LE(rows, 8) << text;
  // Closing the new edges.
  EXPECT_TRUE(d.EdgeOpen(true));
  EXPECT_TRUE(d.EdgeOpen(false));
  ASSERT_TRUE(d.CloseEdge(true));
  ASSERT_TRUE(d.CloseEdge(false));
  EXPECT_FALSE(d.EdgeOpen(true));
  EXPECT_FALSE(d.EdgeOpen(false));
  EXPECT_FALSE(d.CloseEdge(true)) << "closed already: no step";
  for (int32_t y = 0; y < 7; ++y) EXPECT_EQ(d.Ground(10, y), kGroundWall) << y;
  for (int32_t x = 0; x < 11; ++x) EXPECT_EQ(d.Ground(x, 6), kGroundWall) << x;
  EXPECT_EQ(d.Ground(9, 5), kGroundFloor);
  // Every step undoes: the edges, then the crop with the start and the warp.
  ASSERT_TRUE(d.Undo());
  ASSERT_TRUE(d.Undo());
  EXPECT_TRUE(d.EdgeOpen(true));
  ASSERT_TRUE(d.Undo());
  EXPECT_EQ(Snapshot(d), before);
  EXPECT_FALSE(EditDocument().EdgeOpen(true)) << "a new stage is walled round";
}

TEST(EditDocumentTest, SavedMarkFollowsTheHistory) {
  EditDocument d;
  EXPECT_FALSE(d.Dirty());
  d.SetGround(1, 1, 7);
  EXPECT_TRUE(d.Dirty());
  d.MarkSaved();
  EXPECT_FALSE(d.Dirty());
  d.Undo();
  EXPECT_TRUE(d.Dirty());
  d.Redo();
  EXPECT_FALSE(d.Dirty());
  d.Undo();
  d.SetGround(2, 2, 7);  // the saved stage is no longer on the way
  EXPECT_TRUE(d.Dirty());
  d.Undo();
  d.Redo();
  EXPECT_TRUE(d.Dirty());
}

// Made in the editor, saved (decompiled), opened (compiled) and saved again:
// the same text and the same stage file.
TEST(EditDocumentTest, SaveReopenSaveGivesTheSameTextAndFile) {
  EditDocument d;
  d.SetSize(20, 18);
  d.PlaceStart(2, 2);
  for (int32_t i = 0; i < kPaletteSize; ++i) ApplyPaletteItem(d, kPalette[i], 1 + i % 13, 3 + i / 13);
  d.PlaceWarp(4, 4, 9, 9);
  d.SetGround(63, 63, 0);  // beyond the extent
  d.SetMusic(5);
  d.SetTileSet(2);
  auto first = std::make_unique<Stage>();
  d.ToStage(first.get());
  const std::string text = DecompileStage(*first);

  auto compiled = std::make_unique<Stage>();
  std::string error;
  ASSERT_TRUE(CompileStageText(text, *compiled, &error)) << error;
  EditDocument reopened;
  reopened.Load(*compiled);
  auto second = std::make_unique<Stage>();
  reopened.ToStage(second.get());
  EXPECT_EQ(DecompileStage(*second), text);
  EXPECT_EQ(WriteStageFile(*second), WriteStageFile(*first));
  EXPECT_EQ(FileOf(reopened), FileOf(d));
}

// A text written by hand (every shipped stage), opened in the editor and
// written out again: the text changes, the stage it compiles to does not.
TEST(EditDocumentTest, HandWrittenTextsKeepTheirMeaningThroughTheEditor) {
  int checked = 0;
  for (int n = 0; n <= 99; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/assets/stages/stage%03d.txt", VATT_SOURCE_DIR, n);
    std::ifstream in(name);
    if (!in) continue;
    std::stringstream text;
    text << in.rdbuf();
    auto original = std::make_unique<Stage>();
    std::string error;
    ASSERT_TRUE(CompileStageText(text.str(), *original, &error)) << name << ": " << error;
    EditDocument d;
    d.Load(*original);
    auto out = std::make_unique<Stage>();
    d.ToStage(out.get());
    auto again = std::make_unique<Stage>();
    ASSERT_TRUE(CompileStageText(DecompileStage(*out), *again, &error)) << name << ": " << error;
    EXPECT_EQ(WriteStageFile(*again), WriteStageFile(*original)) << name;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}
