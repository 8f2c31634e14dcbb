// The blended copy: per-channel truncating mix, the colour key skipped even
// when listed as solid, solid colours copied unmixed, refused rectangles.
#include <gtest/gtest.h>

#include "display/display_device.h"

namespace {

struct BlendCase {
  const char* name;
  PixelLayout layout;
  uint16_t src, dst;
  int32_t alpha;
  uint16_t want;
};

TEST(BlendCopy, MixesChannelByChannel) {
  const BlendCase cases[] = {
      {"half white over black", kLayout565, 0xFFFF, 0x0000, 128, 0x7BEF},
      {"full weight copies", kLayout565, 0x1234, 0xFFFF, 256, 0x1234},
      {"zero weight keeps", kLayout565, 0x1234, 0xABCD, 0, 0xABCD},
      {"quarter red over blue", kLayout565, 0xF800, 0x001F, 64, 0x3817},  // 31*64>>8=7, 31*192>>8=23
      {"half white over black, 5-5-5", kLayout555, 0x7FFF, 0x0000, 128, 0x3DEF},
      {"weight above 256 copies", kLayout565, 0x1234, 0xFFFF, 999, 0x1234},
      {"negative weight keeps", kLayout565, 0x1234, 0xABCD, -5, 0xABCD},
  };
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(c.name);
    Surface src(4, 4, c.layout), dst(4, 4, c.layout);
    src.Fill(c.src);
    src.SetColorKey(0x0001);
    dst.Fill(c.dst);
    gDisplayDevice.BlendBlt(dst, src, 1, 1, 0, 0, 2, 2, c.alpha, 0, nullptr);
    EXPECT_EQ(dst.PixelAt(1, 1), c.want);
    EXPECT_EQ(dst.PixelAt(2, 2), c.want);
    EXPECT_EQ(dst.PixelAt(0, 0), c.dst);
    EXPECT_EQ(dst.PixelAt(3, 3), c.dst);
  }
}

TEST(BlendCopy, KeyWinsOverSolidList) {
  Surface src(3, 1), dst(3, 1);
  src.Row(0)[0] = 0x0000;  // the key, also listed as solid
  src.Row(0)[1] = 0xFFFF;  // listed: copied unmixed
  src.Row(0)[2] = 0xF800;  // not listed: mixed
  src.SetColorKey(0x0000);
  dst.Fill(0x001F);
  const uint32_t solid[] = {0xFFFF, 0x0000};
  gDisplayDevice.BlendBlt(dst, src, 0, 0, 0, 0, 3, 1, 128, 2, solid);
  EXPECT_EQ(dst.PixelAt(0, 0), 0x001F);
  EXPECT_EQ(dst.PixelAt(1, 0), 0xFFFF);
  EXPECT_EQ(dst.PixelAt(2, 0), 0x780F);  // 31*128>>8 = 15 red, 15 blue
  // Only the first solidCount entries count.
  dst.Fill(0x0000);
  gDisplayDevice.BlendBlt(dst, src, 0, 0, 1, 0, 1, 1, 128, 0, solid);
  EXPECT_EQ(dst.PixelAt(0, 0), 0x7BEF);
}

TEST(BlendCopy, RefusesRectanglesOutsideEitherSurface) {
  struct Case {
    int32_t x, y, sx, sy, w, h;
  };
  const Case cases[] = {{-1, 0, 0, 0, 2, 2}, {3, 0, 0, 0, 2, 2}, {0, 0, 3, 3, 2, 2},
                        {0, 0, -1, 0, 2, 2}, {0, 0, 0, 0, 0, 2}, {0, 0, 0, 0, 2, -1}};
  for (const Case& c : cases) {
    Surface src(4, 4), dst(4, 4);
    src.Fill(0xFFFF);
    dst.Fill(0x0841);
    gDisplayDevice.BlendBlt(dst, src, c.x, c.y, c.sx, c.sy, c.w, c.h, 256, 0, nullptr);
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 4; ++x) ASSERT_EQ(dst.PixelAt(x, y), 0x0841) << c.x << " " << c.sx << " " << c.w;
  }
}

}  // namespace
