// The credits table, the ring geometry of the ending and the drifting sprites.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "display/display_device.h"
#include "display/logo_and_ending.h"
#include "display/screen_effects.h"
#include "display/sprite_random.h"
#include "platform/platform.h"

namespace {

TEST(Credits, LayoutOfTheTable) {
  const std::set<int32_t> blank = {0,  2,  5,  9,  12, 15, 19, 22, 27, 31, 34, 37, 40,
                                   48, 49, 52, 53, 54, 55, 56, 57, 61, 62, 63, 64};
  const std::set<int32_t> headings = {3, 6, 7, 10, 13, 16, 17, 20, 23, 24, 28, 32, 35, 38, 41, 50};
  const std::set<int32_t> fixed = {1, 58, 59, 60, 65};
  for (int32_t k = 0; k < kCreditLineCount; ++k) {
    SCOPED_TRACE(k);
    const std::string& line = CreditLine(k);
    EXPECT_LE(line.size(), 79u);
    if (blank.count(k)) {
      EXPECT_TRUE(line.empty());
    } else if (headings.count(k)) {
      EXPECT_FALSE(line.empty());
      EXPECT_EQ(line.find("Tansywick"), std::string::npos);
    } else if (!fixed.count(k)) {
      // Name lines name only the maker.
      EXPECT_EQ(line.rfind("Tansywick", 0), 0u);
    }
  }
  EXPECT_EQ(CreditLine(1), "Thanks Playing");
  EXPECT_EQ(CreditLineX(1), 264);
  EXPECT_EQ(CreditLine(58), "Thank You Playing...");
  EXPECT_EQ(CreditLine(59), "-- Tansywick Presents --");
  EXPECT_NE(CreditLine(60).find("Tansywick"), std::string::npos);
  EXPECT_EQ(CreditLine(65), std::string(45, ' ') + "Fin!?");
  EXPECT_EQ(CreditLineX(65), 120);  // so "Fin!?" stands from x 480 on
  EXPECT_EQ(CreditLine(3), Utf8ToSjis("【企画・原案】"));
  EXPECT_EQ(CreditLineX(3), (80 - 14) * 4);
  EXPECT_TRUE(CreditLine(-1).empty());
  EXPECT_TRUE(CreditLine(66).empty());
}

TEST(EndingRing, CopiesForScrollPositions) {
  struct Case {
    int32_t scroll;
    int32_t upperTop, upperHeight, lowerHeight, lowerY;
  };
  const Case cases[] = {
      {0, 16, 400, 0, 432},                              // only the upper copy
      {32, 48, 368, 32, 400},                            // the final screen
      {399, 415, 1, 399, 33},   {400, 416, 0, 400, 32},  // upper copy empty from here on
      {401, 417, -1, 401, 31},                           // lower copy starts above the band
      {415, 431, -15, 415, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scroll);
    EndingRingCopies r = EndingRingFor(c.scroll);
    EXPECT_EQ(r.upper.top, c.upperTop);
    EXPECT_EQ(r.upper.Height(), c.upperHeight);
    EXPECT_EQ(r.upperY, 32);
    EXPECT_EQ(r.lower.top, 0);
    EXPECT_EQ(r.lower.Height(), c.lowerHeight);
    EXPECT_EQ(r.lowerY, c.lowerY);
    EXPECT_EQ(r.upper.Width(), 640);
    // What is shown never reaches below the band.
    if (c.upperHeight > 0) {
      EXPECT_EQ(r.upperY + c.upperHeight, 432 - c.scroll);
    }
    EXPECT_EQ(r.lowerY + c.lowerHeight, 432);
  }
}

class Particles : public ::testing::Test {
 protected:
  void SetUp() override {
    gDisplayDevice.backBuffer.Create(640, 480);
    gDisplayDevice.viewSurface.Create(640, 544);
    // Every sprite cell pixel 0x1234, the rest of the picture the key 0.
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 50; ++x) gDisplayDevice.viewSurface.Row(y)[x] = 0x1234;
    gDisplayDevice.viewSurface.SetColorKey(0);
    for (int32_t i = 0; i < 150; ++i) {
      fx.particleX[i] = fx.particleY[i] = -16;
      fx.particleFrame[i] = 0;
    }
  }
  int32_t Painted() const {
    int32_t n = 0;
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 640; ++x) n += gDisplayDevice.backBuffer.PixelAt(x, y) == 0x1234;
    return n;
  }
  ScreenEffects fx;
};

TEST_F(Particles, SpritesAreClippedAtTheEdgesAndDrift) {
  struct Case {
    int32_t layer, x, y;
    int32_t painted;  // pixels drawn this frame
  };
  const Case cases[] = {
      {0, 100, 100, 16 * 16}, {1, 100, 100, 15 * 14}, {2, 100, 100, 14 * 12}, {0, -5, 100, 11 * 16},
      {0, 100, -15, 16 * 1},  {0, 630, 470, 10 * 10}, {0, 640, 100, 0},       {2, 626, 100, 12 * 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.layer << " " << c.x << "," << c.y);
    gDisplayDevice.backBuffer.Fill(0);
    fx.particleCount[0] = fx.particleCount[1] = fx.particleCount[2] = 0;
    const int32_t i = c.layer * 50;
    fx.particleCount[c.layer] = 1;
    fx.particleX[i] = c.x;
    fx.particleY[i] = c.y;
    fx.particleFrame[i] = 0;
    fx.DrawParticles();
    EXPECT_EQ(Painted(), c.painted);
    EXPECT_EQ(fx.particleFrame[i], 1);
    const int32_t speed = c.layer == 0 ? 6 : c.layer == 1 ? 4 : 2;
    if (c.x + speed > 640 || c.y + speed > 480)
      EXPECT_EQ(fx.particleX[i], -16);  // free again
    else
      EXPECT_EQ(fx.particleX[i], c.x + speed);
  }
}

TEST_F(Particles, NewSpritesEnterAlongAnEdgeAndLayersFillUp) {
  for (int32_t frame = 0; frame < 400; ++frame) {
    gDisplayDevice.backBuffer.Fill(0);
    fx.DrawParticles();
    for (int32_t layer = 0; layer < 3; ++layer) {
      ASSERT_LE(fx.particleCount[layer], 34);
      for (int32_t i = layer * 50 + fx.particleCount[layer]; i < layer * 50 + 50; ++i)
        ASSERT_EQ(fx.particleX[i], -16);  // entries past the count stay free
      for (int32_t i = layer * 50; i < layer * 50 + fx.particleCount[layer]; ++i) {
        ASSERT_GE(fx.particleX[i], -16);
        ASSERT_GE(fx.particleY[i], -16);
        ASSERT_LE(fx.particleX[i], 646);
      }
    }
  }
  for (int32_t layer = 0; layer < 3; ++layer) EXPECT_EQ(fx.particleCount[layer], 34);
}

// The sprites draw the C library's own sequence from their own generator, so
// the skies look as they always did while no other thread can disturb them.
TEST(SpriteRandom, SameSequenceAsTheCLibrary) {
  for (const uint32_t seed : {0u, 1u, 2u, 12345u, 0x7FFFFFFFu, 0x80000001u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(seed);
    SpriteRandom own;
    own.Seed(seed);
    std::srand(seed);
    for (int32_t i = 0; i < 2000; ++i) ASSERT_EQ(own.Next(), std::rand()) << "draw " << i;
  }
}

}  // namespace
