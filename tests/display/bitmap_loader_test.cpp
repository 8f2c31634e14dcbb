// Pictures into surfaces: every depth and layout conversion, the rectangle
// limits, and broken or hostile files refused without touching the surface.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "display/surface_loader.h"
#include "packed/packed_codec.h"
#include "platform/platform.h"

namespace {

struct BmpSpec {
  int32_t width = 4;
  int32_t height = 3;
  int32_t bits = 24;
  uint32_t compression = 0;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  uint32_t coloursUsed = 0;
  bool masks = false;
  uint32_t maskValues[3] = {0, 0, 0};
  bool topDown = false;
};

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A BMP file; pixel(x, y) gives the palette index or the raw pixel value of
// picture pixel (x, y), counted from the top-left.
std::vector<uint8_t> MakeBmp(const BmpSpec& s, const std::function<uint32_t(int32_t, int32_t)>& pixel) {
  const uint32_t stride = ((s.width * s.bits + 31) / 32) * 4;
  const uint32_t tableBytes = static_cast<uint32_t>(s.palette.size()) * 4 + (s.masks ? 12 : 0);
  const uint32_t offBits = 14 + 40 + tableBytes;
  const uint32_t fileSize = offBits + stride * s.height;
  std::vector<uint8_t> b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, fileSize);
  Put32(b, 0);
  Put32(b, offBits);
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(s.width));
  Put32(b, static_cast<uint32_t>(s.topDown ? -s.height : s.height));
  Put16(b, 1);
  Put16(b, static_cast<uint32_t>(s.bits));
  Put32(b, s.compression);
  Put32(b, stride * s.height);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, s.coloursUsed);
  Put32(b, 0);
  if (s.masks)
    for (uint32_t m : s.maskValues) Put32(b, m);
  for (uint32_t c : s.palette) Put32(b, c);
  for (int32_t fileRow = 0; fileRow < s.height; ++fileRow) {
    const int32_t y = s.topDown ? fileRow : s.height - 1 - fileRow;
    std::vector<uint8_t> row(stride, 0);
    for (int32_t x = 0; x < s.width; ++x) {
      const uint32_t v = pixel(x, y);
      switch (s.bits) {
        case 1: row[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8)); break;
        case 4: row[x / 2] |= static_cast<uint8_t>((v & 0xF) << (x % 2 ? 0 : 4)); break;
        case 8: row[x] = static_cast<uint8_t>(v); break;
        case 16:
          row[2 * x] = v & 0xFF;
          row[2 * x + 1] = (v >> 8) & 0xFF;
          break;
        case 24:
          for (int k = 0; k < 3; ++k) row[3 * x + k] = (v >> (8 * k)) & 0xFF;
          break;
        case 32:
          for (int k = 0; k < 4; ++k) row[4 * x + k] = (v >> (8 * k)) & 0xFF;
          break;
      }
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

int Convert(Surface& s, const std::vector<uint8_t>& file, int32_t sx = 0, int32_t sy = 0, int32_t w = 0, int32_t h = 0,
            SurfaceLoader* out = nullptr) {
  SurfaceLoader local;
  SurfaceLoader& loader = out ? *out : local;
  return loader.ConvertBitmap(s, file.data(), file.size(), sx, sy, w, h);
}

// Palette entries and true colours, into both surface layouts.
TEST(BitmapConvert, ColoursIntoBothLayouts) {
  struct Case {
    const char* name;
    BmpSpec spec;
    uint32_t value;  // palette index or raw pixel of pixel (0, 0)
    uint16_t want565, want555;
  };
  BmpSpec pal8;
  pal8.bits = 8;
  pal8.palette = {0x000000, 0xFFFFFF, 0x080808, 0xFF0000};
  pal8.coloursUsed = 4;
  BmpSpec rgb24;
  BmpSpec rgb16;
  rgb16.bits = 16;
  BmpSpec rgb16masked565 = rgb16;
  rgb16masked565.compression = 3;
  rgb16masked565.masks = true;
  rgb16masked565.maskValues[0] = 0xF800;
  rgb16masked565.maskValues[1] = 0x07E0;
  rgb16masked565.maskValues[2] = 0x001F;
  BmpSpec rgb16masked444 = rgb16masked565;
  rgb16masked444.maskValues[0] = 0x0F00;
  rgb16masked444.maskValues[1] = 0x00F0;
  rgb16masked444.maskValues[2] = 0x000F;
  BmpSpec rgb32;
  rgb32.bits = 32;
  BmpSpec rgb32masked = rgb32;  // red in the low byte
  rgb32masked.compression = 3;
  rgb32masked.masks = true;
  rgb32masked.maskValues[0] = 0x000000FF;
  rgb32masked.maskValues[1] = 0x0000FF00;
  rgb32masked.maskValues[2] = 0x00FF0000;
  const Case cases[] = {
      {"palette white", pal8, 1, 0xFFFF, 0x7FFF},
      {"palette 8,8,8", pal8, 2, 0x0841, 0x0421},
      {"palette red", pal8, 3, 0xF800, 0x7C00},
      {"24-bit white", rgb24, 0xFFFFFF, 0xFFFF, 0x7FFF},
      {"24-bit 8,8,8", rgb24, 0x080808, 0x0841, 0x0421},
      {"24-bit green", rgb24, 0x00FF00, 0x07E0, 0x03E0},
      {"16-bit 5-5-5 source", rgb16, 0x7FFF, 0xFFDF, 0x7FFF},
      {"16-bit 5-5-5 green", rgb16, 0x03E0, 0x07C0, 0x03E0},
      {"16-bit 5-6-5 source", rgb16masked565, 0xFFFF, 0xFFFF, 0x7FFF},
      {"16-bit 5-6-5 green", rgb16masked565, 0x07E0, 0x07E0, 0x03E0},
      {"16-bit 4-4-4 masks", rgb16masked444, 0x0F0F, 0xF81F, 0x7C1F},
      {"32-bit blue", rgb32, 0x000000FF, 0x001F, 0x001F},
      {"32-bit with masks", rgb32masked, 0x000000FF, 0xF800, 0x7C00},
      {"32-bit 8,8,8", rgb32, 0x00080808, 0x0841, 0x0421},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = MakeBmp(c.spec, [&](int32_t, int32_t) { return c.value; });
    for (PixelLayout layout : {kLayout565, kLayout555}) {
      Surface s(8, 8, layout);
      SurfaceLoader loader;
      ASSERT_EQ(Convert(s, file, 0, 0, 0, 0, &loader), 1);
      const uint16_t want = layout == kLayout565 ? c.want565 : c.want555;
      EXPECT_EQ(s.PixelAt(0, 0), want);
      EXPECT_EQ(s.PixelAt(3, 2), want);
      EXPECT_EQ(loader.cornerColour, want);
      EXPECT_EQ(loader.is565, layout == kLayout565 ? 1u : 0u);
    }
  }
}

// Row order, packed depths and the picture's own orientation: every pixel
// lands where it belongs.
TEST(BitmapConvert, PixelPlacementForEveryDepth) {
  struct Case {
    int32_t bits;
    bool topDown;
  };
  const Case cases[] = {{1, false}, {4, false}, {8, false}, {8, true}, {24, false}, {24, true}, {32, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, top-down " << c.topDown);
    BmpSpec spec;
    spec.width = 13;  // odd width: row padding and partial bytes
    spec.height = 5;
    spec.bits = c.bits;
    spec.topDown = c.topDown;
    const int32_t colours = c.bits <= 8 ? (1 << c.bits) : 0;
    for (int32_t i = 0; i < colours; ++i) spec.palette.push_back(static_cast<uint32_t>(i * 0x010101));
    auto index = [&](int32_t x, int32_t y) {
      return static_cast<uint32_t>((x * 7 + y * 3) % (colours ? colours : 256));
    };
    const auto file = MakeBmp(spec, [&](int32_t x, int32_t y) {
      const uint32_t v = index(x, y);
      return colours ? v : v * 0x010101u;
    });
    Surface s(16, 8);
    s.Fill(0x1234);
    ASSERT_EQ(Convert(s, file), 1);
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 13; ++x) {
        const uint32_t g = index(x, y);
        const uint16_t want = static_cast<uint16_t>(((g >> 3) << 11) | ((g >> 2) << 5) | (g >> 3));
        ASSERT_EQ(s.PixelAt(x, y), want) << x << "," << y;
      }
    EXPECT_EQ(s.PixelAt(13, 0), 0x1234);  // outside the picture: untouched
    EXPECT_EQ(s.PixelAt(0, 5), 0x1234);
  }
}

// The rectangle is limited by the picture, then by the surface.
TEST(BitmapConvert, RectangleLimits) {
  BmpSpec spec;
  spec.bits = 8;
  spec.width = 640;
  spec.height = 480;
  spec.palette = {0x000000, 0xFFFFFF};
  spec.coloursUsed = 2;
  auto file = MakeBmp(spec, [](int32_t, int32_t) { return 1u; });
  {
    SCOPED_TRACE("640x480 into 640x544: rows 480 on keep their pixels");
    Surface s(640, 544);
    s.Fill(0x1111);
    ASSERT_EQ(Convert(s, file), 1);
    EXPECT_EQ(s.PixelAt(639, 479), 0xFFFF);
    EXPECT_EQ(s.PixelAt(0, 480), 0x1111);
    EXPECT_EQ(s.PixelAt(639, 543), 0x1111);
  }
  {
    SCOPED_TRACE("larger than the surface: cut at its right and bottom");
    Surface s(100, 50);
    ASSERT_EQ(Convert(s, file), 1);
    EXPECT_EQ(s.PixelAt(99, 49), 0xFFFF);
  }
  // A picture whose column x holds palette index x.
  spec.width = 40;
  spec.height = 4;
  spec.palette.clear();
  spec.coloursUsed = 0;
  for (int32_t i = 0; i < 256; ++i) spec.palette.push_back(static_cast<uint32_t>(i << 16));
  file = MakeBmp(spec, [](int32_t x, int32_t) { return static_cast<uint32_t>(x); });
  auto red = [](int32_t i) { return static_cast<uint16_t>((i >> 3) << 11); };
  {
    SCOPED_TRACE("srcX 10 with the whole picture asked: width 30");
    Surface s(64, 8);
    s.Fill(0x0001);
    ASSERT_EQ(Convert(s, file, 10, 0, 0, 0), 1);
    EXPECT_EQ(s.PixelAt(0, 0), red(10));
    EXPECT_EQ(s.PixelAt(29, 3), red(39));
    EXPECT_EQ(s.PixelAt(30, 0), 0x0001);
  }
  {
    SCOPED_TRACE("a rectangle inside the picture");
    Surface s(64, 8);
    s.Fill(0x0001);
    ASSERT_EQ(Convert(s, file, 16, 1, 8, 2), 1);
    EXPECT_EQ(s.PixelAt(0, 0), red(16));
    EXPECT_EQ(s.PixelAt(7, 1), red(23));
    EXPECT_EQ(s.PixelAt(8, 0), 0x0001);
    EXPECT_EQ(s.PixelAt(0, 2), 0x0001);
  }
}

// Broken and hostile files: refused, the surface untouched, nothing read
// outside the file (the sanitizer build would catch it).
TEST(BitmapConvert, RefusesBrokenFiles) {
  BmpSpec spec;
  spec.bits = 8;
  spec.palette = {0x000000, 0xFFFFFF};
  spec.coloursUsed = 2;
  const auto good = MakeBmp(spec, [](int32_t, int32_t) { return 1u; });
  {
    Surface s(8, 8);
    ASSERT_EQ(Convert(s, good), 1) << "the unbroken file loads";
  }
  auto patched = [&](size_t offset, uint32_t value, int bytes) {
    auto f = good;
    for (int k = 0; k < bytes; ++k) f[offset + k] = (value >> (8 * k)) & 0xFF;
    return f;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  const Case cases[] = {
      {"empty", {}},
      {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
      {"wrong type", patched(0, 'X', 1)},
      {"pixels past the end", patched(10, 0xFFFFFFF0u, 4)},
      {"rows past the end", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"palette past the end", patched(46, 0x7FFFFFFF, 4)},
      {"header size past the end", patched(14, 0x10000, 4)},
      {"run-length compressed", patched(30, 1, 4)},
      {"bit fields on a paletted picture", patched(30, 3, 4)},
      {"2 bits per pixel", patched(28, 2, 2)},
      {"zero width", patched(18, 0, 4)},
      {"negative width", patched(18, 0xFFFFFFFFu, 4)},
      {"too wide", patched(18, 16385, 4)},
      {"too tall", patched(22, 16385, 4)},
      {"most negative height", patched(22, 0x80000000u, 4)},
      {"two planes", patched(26, 2, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s(8, 8);
    s.Fill(0x5555);
    EXPECT_EQ(Convert(s, c.file), 0);
    EXPECT_EQ(s.PixelAt(0, 0), 0x5555);
    EXPECT_EQ(s.PixelAt(3, 2), 0x5555);
  }
  Surface s(8, 8);
  EXPECT_EQ(Convert(s, good, -1, 0, 0, 0), 0) << "a negative origin reads before the rows";
  // Every truncation of a good file: never a crash, refused once rows are cut.
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    Surface t(8, 8);
    EXPECT_EQ(Convert(t, cut), 0) << n;
  }
}

// Random damage to the headers and palette of pictures of every depth:
// whatever the loader makes of it, it stays inside the file (checked by the
// sanitizer build) and inside the surface.
TEST(BitmapConvert, SurvivesDamagedHeaders) {
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int32_t bits : {1, 4, 8, 16, 24, 32}) {
    BmpSpec spec;
    spec.width = 9;
    spec.height = 7;
    spec.bits = bits;
    if (bits <= 8)
      for (int32_t i = 0; i < (1 << bits); ++i) spec.palette.push_back(static_cast<uint32_t>(i));
    const auto good = MakeBmp(spec, [](int32_t x, int32_t y) { return static_cast<uint32_t>(x + y); });
    const size_t headerBytes = 54 + spec.palette.size() * 4;
    for (int32_t round = 0; round < 3000; ++round) {
      std::vector<uint8_t> bad(good);
      const int32_t hits = 1 + static_cast<int32_t>(next() % 4);
      for (int32_t k = 0; k < hits; ++k) bad[2 + next() % (headerBytes - 2)] = static_cast<uint8_t>(next());
      if (next() % 4 == 0) bad.resize(next() % bad.size());
      Surface s(12, 12);
      Convert(s, bad, static_cast<int32_t>(next() % 12), static_cast<int32_t>(next() % 12), 0, 0);
    }
  }
}

// A palette index beyond the colours the file lists draws black.
TEST(BitmapConvert, IndexBeyondPaletteIsBlack) {
  BmpSpec spec;
  spec.bits = 8;
  spec.palette = {0xFFFFFF};
  spec.coloursUsed = 1;
  const auto file = MakeBmp(spec, [](int32_t x, int32_t) { return x == 0 ? 0u : 200u; });
  Surface s(8, 8);
  s.Fill(0x5555);
  ASSERT_EQ(Convert(s, file), 1);
  EXPECT_EQ(s.PixelAt(0, 0), 0xFFFF);
  EXPECT_EQ(s.PixelAt(1, 0), 0x0000);
}

// Through a file on disk: a plain name is read as it stands.
TEST(BitmapConvert, LoadsPlainFile) {
  BmpSpec spec;
  spec.palette = {};
  const auto file = MakeBmp(spec, [](int32_t x, int32_t y) { return x == 0 && y == 0 ? 0xFF00FFu : 0x000000u; });
  const std::string path = std::string(VATT_BINARY_DIR) + "/bitmap_loader_test.bmp";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  Surface s(8, 8);
  SurfaceLoader loader;
  EXPECT_EQ(loader.LoadBitmap(s, path), 1);
  EXPECT_EQ(loader.cornerColour, 0xF81Fu);
  EXPECT_EQ(s.PixelAt(1, 0), 0x0000);
  std::remove(path.c_str());
}

// A packed picture: decoded to a temporary file that is gone once loaded.
TEST(BitmapConvert, LoadsPackedFileAndLeavesNoTemporaryFiles) {
  BmpSpec spec;
  spec.width = 20;
  const auto file = MakeBmp(spec, [](int32_t x, int32_t) { return x < 10 ? 0x00FF00u : 0x0000FFu; });
  std::vector<uint8_t> packed;
  ASSERT_EQ(EncodeHuffman(file.data(), file.size(), &packed), 1);
  const std::string path = std::string(VATT_BINARY_DIR) + "/bitmap_loader_test.bmp.af3";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(packed.data(), 1, packed.size(), f);
  std::fclose(f);
  Surface s(32, 8);
  SurfaceLoader loader;
  EXPECT_EQ(loader.LoadBitmap(s, path), 1);
  EXPECT_EQ(s.PixelAt(9, 2), 0x07E0);
  EXPECT_EQ(s.PixelAt(10, 2), 0x001F);
  const std::string temp = PlatformTempDir();
  ASSERT_FALSE(temp.empty());
  EXPECT_TRUE(std::filesystem::is_empty(temp));
  std::remove(path.c_str());
}

}  // namespace
