#include <gtest/gtest.h>

#include "platform/surface.h"

namespace {

Surface Pattern(int w, int h) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.Row(y)[x] = static_cast<uint16_t>(y * 100 + x + 1);
  return s;
}

}  // namespace

TEST(Surface, RefusedCopiesDrawNothing) {
  const Surface src = Pattern(8, 8);
  struct Case {
    const char* what;
    int x, y;
    Rect r;
  } cases[] = {
      {"source past right edge", 0, 0, {4, 0, 9, 4}},
      {"source above top", 0, 0, {0, -1, 4, 4}},
      {"empty source", 0, 0, {2, 2, 2, 6}},
      {"inverted source", 0, 0, {6, 2, 2, 6}},
      {"destination past right", 13, 0, {0, 0, 4, 4}},
      {"destination negative", -1, 0, {0, 0, 4, 4}},
  };
  for (const Case& c : cases) {
    Surface dst(16, 16);
    dst.Fill(7);
    EXPECT_EQ(dst.Copy(c.x, c.y, src, c.r, false), 0) << c.what;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(dst.PixelAt(x, y), 7) << c.what;
  }
}

TEST(Surface, CopyIsExactAndKeyedCopySkipsKey) {
  Surface src = Pattern(4, 4);
  src.Row(1)[1] = 0;
  Surface dst(8, 8);
  dst.Fill(9);
  ASSERT_EQ(dst.Copy(2, 3, src, Rect{0, 0, 4, 4}, false), 1);
  EXPECT_EQ(dst.PixelAt(2, 3), 1);
  EXPECT_EQ(dst.PixelAt(5, 6), 304);
  EXPECT_EQ(dst.PixelAt(3, 4), 0);  // opaque copy keeps black
  EXPECT_EQ(dst.PixelAt(1, 3), 9);

  dst.Fill(9);
  src.SetColorKey(0);
  ASSERT_EQ(dst.Copy(2, 3, src, Rect{0, 0, 4, 4}, true), 1);
  EXPECT_EQ(dst.PixelAt(3, 4), 9);  // the key colour is skipped
  EXPECT_EQ(dst.PixelAt(4, 4), 103);
}

TEST(Surface, ScaledCopyIsNearestNeighbour) {
  const Surface src = Pattern(2, 2);
  Surface dst(6, 4);
  ASSERT_EQ(dst.ScaledCopy(Rect{0, 0, 6, 4}, src, Rect{0, 0, 2, 2}, false), 1);
  const uint16_t expected[4][6] = {
      {1, 1, 1, 2, 2, 2}, {1, 1, 1, 2, 2, 2}, {101, 101, 101, 102, 102, 102}, {101, 101, 101, 102, 102, 102}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(dst.PixelAt(x, y), expected[y][x]) << x << "," << y;
  EXPECT_EQ(dst.ScaledCopy(Rect{0, 0, 7, 4}, src, Rect{0, 0, 2, 2}, false), 0);
}

TEST(Surface, PitchMayExceedWidthAndLayoutsDiffer) {
  Surface s(5, 2, kLayout555);
  EXPECT_GE(s.Pitch(), 10);
  EXPECT_EQ(s.GreenMask(), 0x03E0u);
  EXPECT_EQ(Surface(5, 2).GreenMask(), 0x07E0u);
}
