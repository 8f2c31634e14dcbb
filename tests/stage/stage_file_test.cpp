// The stage file: its layout and the damage checks (its names and reading
// it from disk are the game's: tests/game).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../test_records.h"
#include "play/stage.h"
#include "stage/stage_file_format.h"

namespace {

// A valid file with n warps whose every byte is recognisable.
std::vector<uint8_t> MakeFile(int warps) {
  // Layout: three layers of 4096 bytes, an unused byte at 12288, the warp count at 12289, four
  // bytes for each warp from 12290, then a ten-byte tail. Without warps that makes 12300 bytes.
  std::vector<uint8_t> f(kStageFileBaseSize + 4 * warps);
  // 4096 * 7 is a multiple of 256, so i * 7 alone would give all three layers the same bytes and a
  // mixed-up layer would pass. Adding i / 4096 makes them start with 0, 1 and 2.
  for (int i = 0; i < 3 * kGridCells; ++i) f[i] = static_cast<uint8_t>(i * 7 + i / 4096);
  // Only the ground layer is capped, because a ground code of 255 makes the parser refuse the
  // file; the other two layers may hold any byte.
  for (int i = 0; i < kGridCells; ++i)
    if (f[i] > kMaxDrawableGround) f[i] = kMaxDrawableGround;
  f[12289] = static_cast<uint8_t>(warps);
  // Each warp is from column, from row, to column, to row. The % 64 keeps the entry cell on the
  // grid for any number of warps.
  for (int i = 0; i < warps; ++i) {
    f[12290 + 4 * i] = static_cast<uint8_t>(i % 64);
    f[12291 + 4 * i] = static_cast<uint8_t>(63 - i % 64);
    f[12292 + 4 * i] = 5;
    f[12293 + 4 * i] = 6;
  }
  // The tail moves with the warp count: start column and row, width, height, view column and row,
  // tile set, music, and two unused bytes.
  uint8_t* t = f.data() + 12290 + 4 * warps;
  const uint8_t tail[10] = {3, 4, 20, 30, 1, 2, 7, 5, 0, 0};
  std::memcpy(t, tail, sizeof tail);
  return f;
}

TEST(StageFile, LoadsEveryFieldAndWritesTheSameBytes) {
  // No warps, one, and the most a file may have; 64 warps make 12556 bytes.
  for (int warps : {0, 1, 64}) {
    const std::vector<uint8_t> f = MakeFile(warps);
    EXPECT_EQ(f.size(), 12300u + 4u * warps);
    auto s = std::make_unique<Stage>();
    std::string reason;
    ASSERT_EQ(ParseStageFile(f.data(), f.size(), *s, &reason), 1) << reason;
    EXPECT_EQ(std::memcmp(s->groundTiles, f.data(), kGridCells), 0);
    EXPECT_EQ(std::memcmp(s->objectTiles, f.data() + 4096, kGridCells), 0);
    EXPECT_EQ(std::memcmp(s->extraTiles, f.data() + 8192, kGridCells), 0);
    EXPECT_EQ(s->warpCount, warps);
    // Without warps the index would be -1. The last warp is the one looked at, as a wrong step
    // between warps shows most there.
    if (warps > 0) {
      EXPECT_EQ(s->warps[warps - 1].fromX, (warps - 1) % 64);
      EXPECT_EQ(s->warps[warps - 1].toY, 6);
    }
    EXPECT_EQ(s->playerX, 3);
    EXPECT_EQ(s->playerY, 4);
    EXPECT_EQ(s->stageWidth, 20);
    EXPECT_EQ(s->stageHeight, 30);
    EXPECT_EQ(s->viewStartX, 1);
    EXPECT_EQ(s->viewStartY, 2);
    EXPECT_EQ(s->tileSetNumber, 7);
    EXPECT_EQ(s->musicNumber, 5);
    // The unused bytes must match too: MakeFile leaves them 0, so the writer has to put 0 there.
    EXPECT_EQ(WriteStageFile(*s), f);
  }
}

TEST(StageFile, UnusedBytesAndTrailingBytesHaveNoEffect) {
  std::vector<uint8_t> a = MakeFile(2);
  std::vector<uint8_t> b = a;
  b[12288] = 0xAB;
  // Set before the extra bytes go in, while the end of b is still the end of the tail.
  b[b.size() - 2] = b[b.size() - 1] = 0xCD;
  b.insert(b.end(), 100, 0xEE);
  auto sa = std::make_unique<Stage>();
  auto sb = std::make_unique<Stage>();
  ASSERT_EQ(ParseStageFile(a.data(), a.size(), *sa, nullptr), 1);
  ASSERT_EQ(ParseStageFile(b.data(), b.size(), *sb, nullptr), 1);
  EXPECT_EQ(WriteStageFile(*sa), WriteStageFile(*sb));
}

TEST(StageFile, DamagedFilesAreRefusedWithTheReason) {
  struct Case {
    const char* what;
    int warps;
    size_t cut;  // bytes to keep; 0 keeps all
    int offset;  // byte to change (from the end of the warps for >= 12290 + ...)
    uint8_t value;
    const char* reason;
  };
  // The tail's first byte, 12294; the cases below count their fields from it, so they hold only
  // for files with one warp.
  const int tail = 12290 + 4;  // with one warp
  const Case cases[] = {
      {"no warp count", 1, 12289, -1, 0, "shorter than"},
      {"short warps", 1, 12293, -1, 0, "1 warps need 12304"},
      {"short tail", 1, 12303, -1, 0, "need 12304"},
      {"65 warps", 1, 0, 12289, 65, "above 64"},
      {"warp column", 1, 0, 12290, 64, "warp 1"},
      {"warp target row", 1, 0, 12293, 200, "warp 1"},
      {"start column", 1, 0, tail, 64, "start cell"},
      {"start row", 1, 0, tail + 1, 255, "start cell"},
      {"width 0", 1, 0, tail + 2, 0, "width 0"},
      {"width 65", 1, 0, tail + 2, 65, "width 65"},
      {"height 0", 1, 0, tail + 3, 0, "height 0"},
      {"height 65", 1, 0, tail + 3, 65, "height 65"},
      {"view column", 1, 0, tail + 4, 64, "view start"},
      {"view row", 1, 0, tail + 5, 64, "view start"},
      // The 20 x 30 stage's first window has to show one of its cells.
      {"view right of the stage", 1, 0, tail + 4, 20, "view start (20, 2) shows no cell of the 20 x 30 stage"},
      {"view below the stage", 1, 0, tail + 5, 30, "view start (1, 30) shows no cell of the 20 x 30 stage"},
      // The drawn copies use 255 to mean "redraw", so such a cell would never
      // be drawn; the last cell too is looked at.
      {"ground 255", 1, 0, CellIndex(5, 2), 255, "ground code 255 at (5, 2) cannot be drawn"},
      {"ground 255 in the corner", 1, 0, kGridCells - 1, 255, "at (63, 63)"},
  };
  for (const Case& c : cases) {
    // Each case starts from a valid file and spoils one thing, so the reason can only come from
    // that.
    std::vector<uint8_t> f = MakeFile(c.warps);
    if (c.offset >= 0) f[c.offset] = c.value;
    if (c.cut > 0) f.resize(c.cut);
    auto s = std::make_unique<Stage>();
    // Values the file doesn't hold in these places (its start column is 3 and its first ground
    // code 0), so even a partly copied file would show.
    s->playerX = 99;
    s->groundTiles[0] = 42;
    std::string reason;
    EXPECT_EQ(ParseStageFile(f.data(), f.size(), *s, &reason), 0) << c.what;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    EXPECT_EQ(s->playerX, 99) << c.what;  // the record is untouched
    EXPECT_EQ(s->groundTiles[0], 42) << c.what;
  }
  // The limits themselves are fine: the largest codes of every layer, the
  // grid's last start and view cells, and a view start on the extent's last
  // column and row.
  std::vector<uint8_t> f = MakeFile(1);
  // Start column 63 and view column 63 in an extent of 64 x 1: each is the last value allowed, one
  // below the 64 refused above.
  f[tail] = 63;
  f[tail + 2] = 64;
  f[tail + 3] = 1;
  f[tail + 4] = 63;
  f[tail + 5] = 0;
  f[0] = kMaxDrawableGround;
  f[kGridCells] = f[2 * kGridCells] = 255;
  auto s = std::make_unique<Stage>();
  EXPECT_EQ(ParseStageFile(f.data(), f.size(), *s, nullptr), 1);
  // Now the extent is 20 x 64 and the view starts at (19, 63), its last cell; column 20 was
  // refused above.
  f[tail + 2] = 20;
  f[tail + 3] = 64;
  f[tail + 4] = 19;
  f[tail + 5] = 63;
  EXPECT_EQ(ParseStageFile(f.data(), f.size(), *s, nullptr), 1);
}

}  // namespace
