// The picture on the screen: where it goes on outputs of every shape, the
// window scale that fits the desktop, the nearest-neighbour scale and the
// colour tables of the gamma ramp.
#include "platform/frame_scaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FrameScaler, LetterboxPlacesThePictureOnAnyOutput) {
  struct Case {
    int32_t width, height;
    bool integer;
    Rect want;
  };
  const Case cases[] = {
      // Whole multiples, centred, with bars where the shape differs.
      {1920, 1080, true, {320, 60, 1600, 1020}},
      {640, 480, true, {0, 0, 640, 480}},
      {1280, 1024, true, {0, 32, 1280, 992}},
      {3840, 2160, true, {640, 120, 3200, 2040}},
      // Without whole multiples, or when not even one fits: the largest 4:3.
      {1920, 1080, false, {240, 0, 1680, 1080}},
      {1280, 1024, false, {0, 32, 1280, 992}},
      {600, 480, true, {0, 15, 600, 465}},
      {320, 240, true, {0, 0, 320, 240}},
      {1000, 400, true, {233, 0, 766, 400}},
      {1, 1, true, {0, 0, 1, 1}},
      {0, 1080, true, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Rect r = LetterboxRect(c.width, c.height, c.integer);
    EXPECT_EQ(r.left, c.want.left) << c.width << "x" << c.height << " " << c.integer;
    EXPECT_EQ(r.top, c.want.top) << c.width << "x" << c.height << " " << c.integer;
    EXPECT_EQ(r.right, c.want.right) << c.width << "x" << c.height << " " << c.integer;
    EXPECT_EQ(r.bottom, c.want.bottom) << c.width << "x" << c.height << " " << c.integer;
  }
}

TEST(FrameScaler, WindowScaleNeverPassesTheUsableArea) {
  struct Case {
    int32_t asked, width, height, want;
  } cases[] = {
      {8, 1920, 1050, 2}, {2, 1920, 1050, 2}, {3, 2560, 1410, 2},
      {4, 3840, 2100, 4}, {2, 800, 600, 1},   {3, 300, 200, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FittingWindowScale(c.asked, c.width, c.height), c.want) << c.asked << " " << c.width << "x" << c.height;
}

ColourTables IdentityTables() {
  uint16_t ramp[768];
  for (int i = 0; i < 256; ++i) ramp[i] = ramp[256 + i] = ramp[512 + i] = static_cast<uint16_t>(i * 255);
  ColourTables t;
  BuildColourTables(ramp, &t);
  return t;
}

TEST(FrameScaler, ColourTablesApplyTheRampPerChannel) {
  const ColourTables identity = IdentityTables();
  EXPECT_EQ(identity.Convert(0xFFFF), 0xFFFFFFu);
  EXPECT_EQ(identity.Convert(0xF800), 0xFF0000u);
  EXPECT_EQ(identity.Convert(0x07E0), 0x00FF00u);
  EXPECT_EQ(identity.Convert(0x001F), 0x0000FFu);
  EXPECT_EQ(identity.Convert(0x8410), 0x848284u);  // each channel's top bits repeated below
  // Half brightness in red only, green black, blue untouched.
  uint16_t ramp[768];
  for (int i = 0; i < 256; ++i) {
    ramp[i] = static_cast<uint16_t>(i * 128);
    ramp[256 + i] = 0;
    ramp[512 + i] = static_cast<uint16_t>(i * 255);
  }
  ColourTables t;
  BuildColourTables(ramp, &t);
  EXPECT_EQ(t.Convert(0xFFFF), (128u << 16) | 0xFFu);
}

// A picture whose every pixel tells its place.
std::vector<uint16_t> Numbered() {
  std::vector<uint16_t> p(kPictureWidth * kPictureHeight);
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x)
      p[static_cast<size_t>(y) * kPictureWidth + x] = static_cast<uint16_t>(x * 97 + y * 31);
  return p;
}

TEST(FrameScaler, NearestNeighbourAtWholeAndOtherSizes) {
  const std::vector<uint16_t> picture = Numbered();
  const ColourTables t = IdentityTables();
  struct Case {
    int32_t width, height;
  } cases[] = {{1280, 960}, {1440, 1080}, {640, 480}, {600, 450}};
  for (const Case& c : cases) {
    // A pitch wider than the rows, as textures have.
    const int32_t pitchPixels = c.width + 16;
    std::vector<uint32_t> out(static_cast<size_t>(pitchPixels) * c.height, 0xDEADBEEF);
    ScaleFrame(picture.data(), kPictureWidth, t, out.data(), pitchPixels * 4, c.width, c.height);
    int wrong = 0;
    for (int32_t y = 0; y < c.height; ++y) {
      // The source pixel under the centre of the output pixel.
      const int32_t sy = (2 * y + 1) * kPictureHeight / (2 * c.height);
      for (int32_t x = 0; x < c.width; ++x) {
        const int32_t sx = (2 * x + 1) * kPictureWidth / (2 * c.width);
        if (out[static_cast<size_t>(y) * pitchPixels + x] !=
            t.Convert(picture[static_cast<size_t>(sy) * kPictureWidth + sx]))
          ++wrong;
      }
      if (out[static_cast<size_t>(y) * pitchPixels + c.width] != 0xDEADBEEF) ++wrong;  // nothing past the row
    }
    EXPECT_EQ(wrong, 0) << c.width << "x" << c.height;
  }
  // A whole multiple repeats every pixel exactly: a 2 x 2 block per pixel.
  std::vector<uint32_t> out(1280 * 960);
  ScaleFrame(picture.data(), kPictureWidth, t, out.data(), 1280 * 4, 1280, 960);
  EXPECT_EQ(out[481 * 1280 + 1001], t.Convert(picture[240 * kPictureWidth + 500]));
  EXPECT_EQ(out[480 * 1280 + 1000], out[481 * 1280 + 1001]);
}

}  // namespace
