// Pictures into surfaces: BMP data files converted pixel by pixel into the
// 16-bit layout of the surface (5-6-5 or 5-5-5), and the pixel work of the
// blended copy the menus and the logo fade with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/surface.h"

class SurfaceLoader {
 public:
  uint32_t cornerColour = 0;  // the surface's pixel (0, 0) after a load
  uint32_t is565 = 0;         // the surface of the last load is 5-6-5

  // Converts the rectangle (srcX, srcY, width, height) of the picture in the
  // data file fileName (0, 0 for width and height: the whole picture) to the
  // top-left corner of surface. 1 on success; 0 when the file is missing,
  // broken or unsupported, and the surface then keeps its pixels.
  int LoadBitmap(Surface& surface, const std::string& fileName, int32_t srcX = 0, int32_t srcY = 0, int32_t width = 0,
                 int32_t height = 0);
  // The same from a whole BMP file held in memory.
  int ConvertBitmap(Surface& surface, const uint8_t* file, size_t size, int32_t srcX, int32_t srcY, int32_t width,
                    int32_t height);
  // Mixes src's rectangle into dest at (x, y) with weight alpha (0..256);
  // src's colour key is skipped, colours of solidList are copied unmixed.
  // A rectangle not wholly inside both surfaces is refused.
  void Blend(Surface& dest, const Surface& src, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t width,
             int32_t height, int32_t alpha, int32_t solidCount, const uint32_t* solidList);
};

// The largest picture side accepted.
constexpr int32_t kMaxBitmapSide = 16384;
