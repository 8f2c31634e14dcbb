// The stage text format: what it compiles to, its error lines, and that
// decompiled text compiles back to the same stage.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "play/stage.h"
#include "stage/stage_file_format.h"
#include "stage/stage_text.h"

namespace {

TEST(StageFileText, CompilesTheLegendAndTheLines) {
  // The map has 36 cells: three rows of ten and one of six, where s, [109] and [44,11] are one
  // cell each. The size line asks for a fifth row that the map leaves out.
  const std::string text =
      "; a comment\n"
      "tileset 12   ; trailing comment\n"
      "music 5\n"
      "size 10 5\n"
      "view 2 3\n"
      "warp 1 1 8 3\n"
      "warp 2 2 3 3\n"
      "define s 7 1\n"
      "extra 4 4 200\n"
      "map\n"
      "#.^>v<~%oO\n"
      "xjJ8624=MR\n"
      "|_$*&NESWB\n"
      "Hm+s[109][44,11]\n"
      "end\n";
  auto s = std::make_unique<Stage>();
  std::string error;
  ASSERT_EQ(CompileStageText(text, *s, &error), 1) << error;
  // The codes expected for the map's cells in reading order, ten to a row: entry 33 is column 3 of
  // row 3, the character s defined above as ground 7 with object 1.
  const uint8_t grounds[] = {1,  0,  3,  4,  5, 6,  7, 10, 21, 22, 30, 39, 40, 44, 52, 60, 68,  77,
                             81, 82, 83, 97, 0, 30, 0, 0,  0,  0,  0,  0,  0,  0,  30, 7,  109, 44};
  const uint8_t objects[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0, 0, 0, 0,
                             0, 0, 0, 0, 1, 1, 9, 3, 4, 5, 6, 7, 10, 11, 0, 1, 0, 11};
  for (int i = 0; i < 36; ++i) {
    const int x = i % 10, y = i / 10;
    EXPECT_EQ(s->groundTiles[CellIndex(x, y)], grounds[i]) << x << "," << y;
    EXPECT_EQ(s->objectTiles[CellIndex(x, y)], objects[i]) << x << "," << y;
  }
  EXPECT_EQ(s->groundTiles[CellIndex(6, 3)], 1);  // past the end of a row: wall
  EXPECT_EQ(s->groundTiles[CellIndex(0, 4)], 1);  // below the map: wall
  // No start line here: the + at column 2 of the last map row marks the start and, unlike @, puts
  // it on ground 30, the same as x.
  EXPECT_EQ(s->playerX, 2);
  EXPECT_EQ(s->playerY, 3);
  EXPECT_EQ(s->tileSetNumber, 12);
  EXPECT_EQ(s->musicNumber, 5);
  EXPECT_EQ(s->stageWidth, 10);
  EXPECT_EQ(s->stageHeight, 5);
  EXPECT_EQ(s->viewStartX, 2);
  EXPECT_EQ(s->viewStartY, 3);
  ASSERT_EQ(s->warpCount, 2);
  EXPECT_EQ(s->warps[0].toX, 8);
  EXPECT_EQ(s->warps[1].fromY, 2);
  EXPECT_EQ(s->extraTiles[CellIndex(4, 4)], 200);

  // The largest ground code the view draws, and a view start on the last
  // column and row of the extent.
  ASSERT_EQ(CompileStageText("size 6 3\nview 5 2\nmap\n@[254,3]\nend\n", *s, &error), 1) << error;
  EXPECT_EQ(s->groundTiles[CellIndex(1, 0)], 254);

  // Without a size line the extent is the map's.
  ASSERT_EQ(CompileStageText("map\n#####\n#@..#\n###\nend\n", *s, &error), 1) << error;
  // The widest row sets the width, though the last row has only three cells.
  EXPECT_EQ(s->stageWidth, 5);
  EXPECT_EQ(s->stageHeight, 3);
  // The first text compiled into this record set 5, so this also shows that a compile keeps
  // nothing of the stage before.
  EXPECT_EQ(s->musicNumber, 0);  // without a music line: the tile set's tune
}

TEST(StageFileText, ErrorsNameTheLineAndColumn) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Lines and columns count from 1, and the column is that of the wrong word: in "warp 1 2 3 64"
  // the 64 starts at column 12. A size of 0 passes the number check, 0..64, and is refused by the
  // extent check after it. A view line above the map can only be judged once the map has given the
  // extent, yet the error still names the view's own line.
  const Case cases[] = {
      {"map\n#@?#\nend\n", "line 2, column 3: unknown map character '?'"},
      {"map\n#..#\nend\n", "no start cell"},
      {"map\n#@@#\nend\n", "line 2, column 3: a second start cell"},
      {"start 1 1\nmap\n#@#\nend\n", "line 3, column 2: a second start cell (the first is on line 1)"},
      {"warp 1 2 3\nmap\n@\nend\n", "line 1, column 1: 'warp' takes 4 numbers"},
      {"warp 1 2 3 64\nmap\n@\nend\n", "line 1, column 12: '64' is not a number 0..63"},
      {"warp 1 2 x 4\nmap\n@\nend\n", "line 1, column 10: 'x' is not a number"},
      {"size 0 5\nmap\n@\nend\n", "line 1, column 6: the stage extent must be 1..64"},
      {"size 65 5\nmap\n@\nend\n", "line 1, column 6: '65' is not a number 0..64"},
      {"music 256\nmap\n@\nend\n", "line 1, column 7: '256' is not a number 0..255"},
      {"map\n@\n", "the map has no 'end' line"},
      {"start 1 1\n", "no 'map' section"},
      {"wrap 1 1 2 2\nmap\n@\nend\n", "line 1, column 1: unknown word 'wrap'"},
      {"map\n@[12\nend\n", "line 2, column 2: '[' without ']'"},
      {"map\n@[1,x]\nend\n", "line 2, column 2: '[1,x]' is not [ground]"},
      {"map\n@[300]\nend\n", "line 2, column 2"},
      {"map\n@[255,1]\nend\n",
       "line 2, column 2: '[255,1]' is not [ground] or [ground,object] with a ground code 0..254"},
      {"define g 255 0\nmap\n@g\nend\n", "line 1, column 10: '255' is not a ground code 0..254"},
      {"size 6 6\nview 55 0\nmap\n@\nend\n", "line 2, column 6: the view start 55 0 shows no cell of the 6 x 6 stage"},
      {"view 0 3\nmap\n#@#\n###\nend\n", "line 1, column 6: the view start 0 3 shows no cell of the 3 x 2 stage"},
      {"define @ 0 0\nmap\n@\nend\n", "line 1, column 8: '@' marks the start cell"},
      {"define ab 0 0\nmap\n@\nend\n", "line 1, column 1: 'define' takes one character"},
      {"map\n@ .\nend\n", "line 2, column 2: unknown map character ' '"},
      {"map\n@\nend\nmap\n.\nend\n", "line 4, column 1: a second map"},
  };
  for (const Case& c : cases) {
    auto s = std::make_unique<Stage>();
    std::string error;
    EXPECT_EQ(CompileStageText(c.text, *s, &error), 0) << c.text;
    // Looks for a part of the message, so a case may give only the place or the start of the
    // wording.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << "\n got: " << error;
  }
  // Rows wider than the grid and more than 64 rows.
  std::string wide = "map\n@" + std::string(64, '.') + "\nend\n";
  std::string tall = "map\n@\n";
  for (int i = 0; i < 64; ++i) tall += ".\n";
  tall += "end\n";
  auto s = std::make_unique<Stage>();
  std::string error;
  EXPECT_EQ(CompileStageText(wide, *s, &error), 0);
  EXPECT_NE(error.find("line 2, column 65: the map row is wider than 64"), std::string::npos) << error;
  EXPECT_EQ(CompileStageText(tall, *s, &error), 0);
  EXPECT_NE(error.find("line 66, column 1: the map has more than 64 rows"), std::string::npos) << error;
}

TEST(StageFileText, DecompiledTextCompilesToTheSameFile) {
  // Every ground code with every object code somewhere, the start on an odd
  // ground, warps and the third layer: more combinations than characters.
  auto s = std::make_unique<Stage>();
  // Walls fill the cells the loop below doesn't reach: 255 ground codes times 12 object codes take
  // 3060 of the 4096.
  std::memset(s->groundTiles, 1, kGridCells);
  std::memset(s->objectTiles, 0, kGridCells);
  std::memset(s->extraTiles, 0, kGridCells);
  for (int g = 0; g <= kMaxDrawableGround; ++g) {
    for (int o = 0; o < 12; ++o) {
      const int i = g * 12 + o;
      if (i >= kGridCells) break;
      s->groundTiles[i] = static_cast<uint8_t>(g);
      s->objectTiles[i] = static_cast<uint8_t>(o);
    }
  }
  // The grid's last cell, outside the 40 columns of the extent set below. The file holds every
  // cell, so the text has to carry those beyond the extent too.
  s->extraTiles[CellIndex(63, 63)] = 9;
  s->warpCount = 2;
  s->warps[0] = Warp{1, 2, 3, 4, 0};
  s->warps[1] = Warp{63, 0, 0, 63, 0};
  s->playerX = 8;
  s->playerY = 1;
  s->stageWidth = 40;
  s->stageHeight = 64;
  s->viewStartX = 5;
  s->viewStartY = 6;
  s->tileSetNumber = 9;
  s->musicNumber = 4;
  const std::string text = DecompileStage(*s);
  auto back = std::make_unique<Stage>();
  std::string error;
  ASSERT_EQ(CompileStageText(text, *back, &error), 1) << error;
  // Compares what the files would hold rather than the records, so every layer, the warps and the
  // tail are covered at once.
  EXPECT_EQ(WriteStageFile(*back), WriteStageFile(*s));
  EXPECT_EQ(DecompileStage(*back), text);

  // A small hand-made stage keeps its look.
  const std::string small = "map\n#####\n#@$x#\n#####\nend\n";
  // Compiled into the record that still holds the big stage; a warp, extra or music value left
  // over from it would add to the text below.
  ASSERT_EQ(CompileStageText(small, *back, &error), 1);
  // The tileset, size and view lines are written even where the source had none. Music 0 gets no
  // line, and the start is told by the @ in the map.
  EXPECT_EQ(DecompileStage(*back), "tileset 0\nsize 5 3\nview 0 0\n" + small);
}

}  // namespace
