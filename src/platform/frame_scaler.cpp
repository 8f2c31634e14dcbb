#include "platform/frame_scaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

void BuildColourTables(const uint16_t* ramp768, ColourTables* t) {
  // Each channel is widened to 8 bits by repeating its top bits, then scaled
  // as the ramp says.
  uint32_t red[32], green[64];
  for (uint32_t v = 0; v < 32; ++v) {
    const uint32_t wide = (v << 3) | (v >> 2);
    red[v] = (ramp768[wide] / 255u) << 16;
    t->blue[v] = ramp768[512 + wide] / 255u;
  }
  for (uint32_t v = 0; v < 64; ++v) {
    const uint32_t wide = (v << 2) | (v >> 4);
    green[v] = (ramp768[256 + wide] / 255u) << 8;
  }
  for (uint32_t i = 0; i < 2048; ++i) t->redGreen[i] = red[i >> 6] | green[i & 63];
}

Rect LetterboxRect(int32_t outWidth, int32_t outHeight, bool integerScale) {
  if (outWidth <= 0 || outHeight <= 0) return Rect{};
  int32_t w, h;
  const int32_t k = std::min(outWidth / kPictureWidth, outHeight / kPictureHeight);
  if (integerScale && k >= 1) {
    w = kPictureWidth * k;
    h = kPictureHeight * k;
  } else if (static_cast<int64_t>(outWidth) * 3 >= static_cast<int64_t>(outHeight) * 4) {
    h = outHeight;
    w = static_cast<int32_t>(static_cast<int64_t>(outHeight) * 4 / 3);
  } else {
    w = outWidth;
    h = static_cast<int32_t>(static_cast<int64_t>(outWidth) * 3 / 4);
  }
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  const int32_t left = (outWidth - w) / 2, top = (outHeight - h) / 2;
  return Rect{left, top, left + w, top + h};
}

int32_t FittingWindowScale(int32_t asked, int32_t usableWidth, int32_t usableHeight) {
  int32_t scale = std::min(usableWidth / kPictureWidth, usableHeight / kPictureHeight);
  if (scale > asked) scale = asked;
  return scale < 1 ? 1 : scale;
}

namespace {

// Nearest source index for each of n destination positions, sampling at the
// centre of each destination pixel (a whole multiple repeats every source
// pixel exactly that many times).
void NearestMap(int32_t n, int32_t sourceSize, std::vector<uint16_t>* map) {
  map->resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i)
    (*map)[static_cast<size_t>(i)] =
        static_cast<uint16_t>((static_cast<int64_t>(2 * i + 1) * sourceSize) / (2 * static_cast<int64_t>(n)));
}

}  // namespace

void ScaleFrame(const uint16_t* picture, int32_t picturePitch, const ColourTables& tables, uint32_t* dest,
                int32_t destPitchBytes, int32_t width, int32_t height) {
  int32_t first = 0, end = 0;
  ScaleFrameRows(picture, picturePitch, tables, dest, destPitchBytes, width, height, 0, kPictureHeight, &first, &end);
}

void ScaleFrameRows(const uint16_t* picture, int32_t picturePitch, const ColourTables& tables, uint32_t* dest,
                    int32_t destPitchBytes, int32_t width, int32_t height, int32_t firstRow, int32_t endRow,
                    int32_t* outFirst, int32_t* outEnd) {
  *outFirst = *outEnd = 0;
  if (width <= 0 || height <= 0 || firstRow >= endRow) return;
  // Kept between calls: the output size rarely changes.
  thread_local std::vector<uint16_t> columns, rows;
  thread_local int32_t mappedWidth = -1, mappedHeight = -1;
  if (mappedWidth != width) {
    NearestMap(width, kPictureWidth, &columns);
    mappedWidth = width;
  }
  if (mappedHeight != height) {
    NearestMap(height, kPictureHeight, &rows);
    mappedHeight = height;
  }
  // The map is non-decreasing: the output rows of the picture rows asked for
  // are one run.
  const int32_t y0 = static_cast<int32_t>(std::lower_bound(rows.begin(), rows.end(), firstRow) - rows.begin());
  const int32_t y1 = static_cast<int32_t>(std::lower_bound(rows.begin(), rows.end(), endRow) - rows.begin());
  *outFirst = y0;
  *outEnd = y1;
  uint32_t line[kPictureWidth];
  const uint16_t* col = columns.data();
  uint8_t* out = reinterpret_cast<uint8_t*>(dest) + static_cast<ptrdiff_t>(y0) * destPitchBytes;
  int32_t lastRow = -1;
  const uint8_t* lastOut = nullptr;
  for (int32_t y = y0; y < y1; ++y, out += destPitchBytes) {
    const int32_t sy = rows[static_cast<size_t>(y)];
    uint32_t* d = reinterpret_cast<uint32_t*>(out);
    if (sy == lastRow) {
      std::memcpy(d, lastOut, static_cast<size_t>(width) * 4);
      continue;
    }
    const uint16_t* s = picture + static_cast<ptrdiff_t>(sy) * picturePitch;
    for (int32_t x = 0; x < kPictureWidth; ++x) line[x] = tables.Convert(s[x]);
    if (width == kPictureWidth) {
      std::memcpy(d, line, sizeof line);
    } else if (width == 2 * kPictureWidth) {
      for (int32_t x = 0; x < kPictureWidth; ++x) d[2 * x] = d[2 * x + 1] = line[x];
    } else {
      for (int32_t x = 0; x < width; ++x) d[x] = line[col[x]];
    }
    lastRow = sy;
    lastOut = out;
  }
}
