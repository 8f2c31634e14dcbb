#include "display/surface_loader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/display_device.h"

#include "loader/data_file_loader.h"
#include "system/file_read.h"

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionBitfields = 3;
// Larger than any picture the side limit allows (16384 x 16384 at 32 bits),
// so a bigger file is refused before anything is allocated.
constexpr uint64_t kMaxBitmapFile = 0x40000000ull + 0x100000ull;

uint32_t Read16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8); }
uint32_t Read32(const uint8_t* p) { return Read16(p) | (Read16(p + 2) << 16); }

uint16_t Pack565(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>(((r & 0xF8u) << 8) | ((g & 0xFCu) << 3) | (b >> 3));
}
uint16_t Pack555(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>(((r & 0xF8u) << 7) | ((g & 0xF8u) << 2) | (b >> 3));
}

// One channel of a masked pixel, scaled to 0..255.
struct Channel {
  uint32_t mask = 0;
  int32_t shift = 0;
  uint32_t max = 0;
  void Set(uint32_t m) {
    mask = m;
    shift = 0;
    max = 0;
    if (m == 0) return;
    while (((m >> shift) & 1u) == 0) ++shift;
    max = m >> shift;
  }
  uint32_t Get(uint32_t pixel) const {
    if (max == 0) return 0;
    return static_cast<uint32_t>((static_cast<uint64_t>((pixel & mask) >> shift) * 255u + max / 2) / max);
  }
};

// What the headers say, checked against the file before anything is written.
struct BitmapLayout {
  int32_t width = 0;
  int32_t height = 0;  // rows, always positive
  bool topDown = false;
  int32_t bitCount = 0;
  uint64_t pixelOffset = 0;  // from the start of the file
  uint64_t stride = 0;
  uint16_t palette[256] = {};  // converted to the surface's layout
  Channel red, green, blue;    // 16- and 32-bit pictures
  bool source565 = false;      // 16-bit pictures: the picture is 5-6-5
  bool masked = false;         // 16-bit pictures with masks other than 5-6-5/5-5-5
};

bool ParseLayout(const uint8_t* file, size_t size, bool to565, BitmapLayout* out) {
  if (size < kFileHeaderSize + 40 || file[0] != 0x42 || file[1] != 0x4D) return false;
  const uint8_t* info = file + kFileHeaderSize;
  const uint64_t infoSize = Read32(info);
  // The 40-byte header and its later, longer versions; the old 12-byte one
  // is not written by any current program.
  if (infoSize < 40 || kFileHeaderSize + infoSize > size) return false;
  const int32_t width = static_cast<int32_t>(Read32(info + 4));
  const int32_t rawHeight = static_cast<int32_t>(Read32(info + 8));
  const uint32_t planes = Read16(info + 12);
  const int32_t bitCount = static_cast<int32_t>(Read16(info + 14));
  const uint32_t compression = Read32(info + 16);
  const uint32_t coloursUsed = Read32(info + 32);
  if (planes != 1) return false;
  const int64_t height = rawHeight < 0 ? -static_cast<int64_t>(rawHeight) : rawHeight;
  if (width <= 0 || width > kMaxBitmapSide || height <= 0 || height > kMaxBitmapSide) return false;
  const bool paletted = bitCount == 1 || bitCount == 4 || bitCount == 8;
  if (!paletted && bitCount != 16 && bitCount != 24 && bitCount != 32) return false;
  // Run-length and embedded formats are refused like a broken file.
  if (compression != kCompressionNone && !(compression == kCompressionBitfields && (bitCount == 16 || bitCount == 32)))
    return false;

  out->width = width;
  out->height = static_cast<int32_t>(height);
  out->topDown = rawHeight < 0;
  out->bitCount = bitCount;
  out->pixelOffset = Read32(file + 10);
  out->stride = ((static_cast<uint64_t>(width) * static_cast<uint64_t>(bitCount) + 31u) / 32u) * 4u;
  if (out->pixelOffset + out->stride * static_cast<uint64_t>(height) > size) return false;

  uint64_t tableStart = kFileHeaderSize + infoSize;
  if (paletted) {
    uint64_t entries = coloursUsed != 0 ? coloursUsed : (1u << bitCount);
    if (entries > (1u << bitCount)) entries = 1u << bitCount;
    if (tableStart + entries * 4u > size) return false;
    for (uint64_t i = 0; i < entries; ++i) {
      const uint8_t* e = file + tableStart + i * 4u;
      const uint32_t b = e[0], g = e[1], r = e[2];
      out->palette[i] = to565 ? static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))
                              : static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    }
    return true;
  }

  uint32_t redMask, greenMask, blueMask;
  if (compression == kCompressionBitfields) {
    // The masks follow a 40-byte header; longer headers hold them inside.
    if (kFileHeaderSize + 52 > size) return false;
    redMask = Read32(info + 40);
    greenMask = Read32(info + 44);
    blueMask = Read32(info + 48);
  } else if (bitCount == 16) {
    redMask = 0x7C00;
    greenMask = 0x03E0;
    blueMask = 0x001F;
  } else {
    redMask = 0xFF0000;
    greenMask = 0x00FF00;
    blueMask = 0x0000FF;
  }
  if (bitCount == 16) {
    out->source565 = redMask == 0xF800 && greenMask == 0x07E0 && blueMask == 0x001F;
    const bool source555 = redMask == 0x7C00 && greenMask == 0x03E0 && blueMask == 0x001F;
    out->masked = !out->source565 && !source555;
  }
  out->red.Set(redMask);
  out->green.Set(greenMask);
  out->blue.Set(blueMask);
  return true;
}

}  // namespace

int SurfaceLoader::ConvertBitmap(Surface& surface, const uint8_t* file, size_t size, int32_t srcX, int32_t srcY,
                                 int32_t width, int32_t height) {
  if (!file) return 0;
  const bool to565 = surface.GreenMask() == 0x07E0u;
  BitmapLayout bmp;
  if (!ParseLayout(file, size, to565, &bmp)) return 0;
  if (srcX < 0 || srcY < 0) return 0;

  if (width == 0 && height == 0) {
    width = bmp.width;
    height = bmp.height;
  }
  if (static_cast<int64_t>(srcX) + width >= bmp.width) width = bmp.width - srcX;
  if (static_cast<int64_t>(srcY) + height >= bmp.height) height = bmp.height - srcY;
  if (width >= surface.Width()) width = surface.Width();
  if (height >= surface.Height()) height = surface.Height();

  uint16_t* pixels = surface.Lock();
  if (!pixels) return 0;
  is565 = to565 ? 1 : 0;

  for (int32_t i = 0; i < height; ++i) {
    const int64_t py = static_cast<int64_t>(srcY) + i;
    const uint64_t fileRow = bmp.topDown ? static_cast<uint64_t>(py) : static_cast<uint64_t>(bmp.height - 1 - py);
    const uint8_t* row = file + bmp.pixelOffset + fileRow * bmp.stride;
    uint16_t* out = surface.Row(i);
    for (int32_t j = 0; j < width; ++j) {
      const uint32_t px = static_cast<uint32_t>(srcX) + static_cast<uint32_t>(j);
      switch (bmp.bitCount) {
        case 1: out[j] = bmp.palette[(row[px >> 3] >> (7 - (px & 7))) & 1u]; break;
        case 4: out[j] = bmp.palette[(row[px >> 1] >> ((px & 1) ? 0 : 4)) & 0xFu]; break;
        case 8: out[j] = bmp.palette[row[px]]; break;
        case 16: {
          const uint32_t u = Read16(row + px * 2u);
          if (bmp.masked) {
            const uint32_t r = bmp.red.Get(u), g = bmp.green.Get(u), b = bmp.blue.Get(u);
            out[j] = to565 ? Pack565(r, g, b) : Pack555(r, g, b);
          } else if (bmp.source565 == to565) {
            out[j] = static_cast<uint16_t>(u);
          } else if (bmp.source565) {
            out[j] = static_cast<uint16_t>(((u >> 1) & 0x7FE0u) | (u & 0x1Fu));
          } else {
            out[j] = static_cast<uint16_t>(((u & 0x7FE0u) << 1) | (u & 0x1Fu));
          }
          break;
        }
        case 24: {
          const uint8_t* p = row + px * 3u;
          out[j] = to565 ? Pack565(p[2], p[1], p[0]) : Pack555(p[2], p[1], p[0]);
          break;
        }
        case 32: {
          const uint32_t u = Read32(row + px * 4u);
          const uint32_t r = bmp.red.Get(u), g = bmp.green.Get(u), b = bmp.blue.Get(u);
          out[j] = to565 ? Pack565(r, g, b) : Pack555(r, g, b);
          break;
        }
        default: break;
      }
    }
  }
  cornerColour = surface.PixelAt(0, 0);
  surface.Unlock();
  return 1;
}

int SurfaceLoader::LoadBitmap(Surface& surface, const std::string& fileName, int32_t srcX, int32_t srcY, int32_t width,
                              int32_t height) {
  DataFileLoader loader;
  const std::string plainName = loader.Load(fileName);
  std::FILE* f = OpenRegularFileStream(plainName);
  if (!f) return 0;
  int result = 0;
  uint8_t* block = nullptr;
  long length = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
  if (length >= static_cast<long>(kFileHeaderSize) && static_cast<uint64_t>(length) <= kMaxBitmapFile &&
      std::fseek(f, 0, SEEK_SET) == 0) {
    block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
    if (block && std::fread(block, 1, static_cast<size_t>(length), f) == static_cast<size_t>(length))
      result = ConvertBitmap(surface, block, static_cast<size_t>(length), srcX, srcY, width, height);
  }
  std::free(block);
  std::fclose(f);
  return result;
}

void SurfaceLoader::Blend(Surface& dest, const Surface& src, int32_t x, int32_t y, int32_t srcX, int32_t srcY,
                          int32_t width, int32_t height, int32_t alpha, int32_t solidCount, const uint32_t* solidList) {
  const Rect from{srcX, srcY, srcX + width, srcY + height};
  const Rect to{x, y, x + width, y + height};
  if (!src.Contains(from) || !dest.Contains(to)) return;
  if (!dest.Lock() || !src.Pixels()) return;
  if (alpha < 0) alpha = 0;
  if (alpha > 256) alpha = 256;
  if (!solidList) solidCount = 0;
  const uint32_t a = static_cast<uint32_t>(alpha);
  const uint32_t rest = 256u - a;
  // Without a key every pixel is mixed: no value of a 16-bit pixel matches.
  const uint32_t key = src.HasColorKey() ? src.ColorKey() : 0x10000u;
  const bool to565 = dest.GreenMask() == 0x07E0u;
  is565 = to565 ? 1 : 0;
  const uint32_t redShift = to565 ? 11 : 10;
  const uint32_t greenMask = to565 ? 0x3Fu : 0x1Fu;
  for (int32_t r = 0; r < height; ++r) {
    const uint16_t* s = src.Row(srcY + r) + srcX;
    uint16_t* d = dest.Row(y + r) + x;
    if (solidCount == 0) {
      // No colour kept unmixed (the logo's lettering, every frame): one
      // branch-free pass the compiler can do several pixels at a time.
      for (int32_t c = 0; c < width; ++c) {
        const uint32_t sp = s[c];
        const uint32_t dp = d[c];
        const uint32_t red = ((((sp >> redShift) & 0x1Fu) * a) >> 8) + ((((dp >> redShift) & 0x1Fu) * rest) >> 8);
        const uint32_t green = ((((sp >> 5) & greenMask) * a) >> 8) + ((((dp >> 5) & greenMask) * rest) >> 8);
        const uint32_t blue = (((sp & 0x1Fu) * a) >> 8) + (((dp & 0x1Fu) * rest) >> 8);
        const uint16_t mixed = static_cast<uint16_t>((red << redShift) | (green << 5) | blue);
        d[c] = sp == key ? static_cast<uint16_t>(dp) : mixed;
      }
      continue;
    }
    for (int32_t c = 0; c < width; ++c) {
      const uint32_t sp = s[c];
      if (sp == key) continue;
      bool solid = false;
      for (int32_t k = 0; k < solidCount; ++k) {
        if (solidList[k] == sp) {
          solid = true;
          break;
        }
      }
      if (solid) {
        d[c] = static_cast<uint16_t>(sp);
        continue;
      }
      const uint32_t dp = d[c];
      const uint32_t red = ((((sp >> redShift) & 0x1Fu) * a) >> 8) + ((((dp >> redShift) & 0x1Fu) * rest) >> 8);
      const uint32_t green = ((((sp >> 5) & greenMask) * a) >> 8) + ((((dp >> 5) & greenMask) * rest) >> 8);
      const uint32_t blue = (((sp & 0x1Fu) * a) >> 8) + (((dp & 0x1Fu) * rest) >> 8);
      d[c] = static_cast<uint16_t>((red << redShift) | (green << 5) | blue);
    }
  }
  dest.Unlock();
}

void DisplayDevice::BlendBlt(Surface& dest, const Surface& src, int32_t x, int32_t y, int32_t srcX, int32_t srcY,
                             int32_t width, int32_t height, int32_t alpha, int32_t solidCount,
                             const uint32_t* solidList) {
  SurfaceLoader loader;
  loader.Blend(dest, src, x, y, srcX, srcY, width, height, alpha, solidCount, solidList);
}
