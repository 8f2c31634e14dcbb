#include "platform/surface.h"

#include <algorithm>
#include <cstring>

namespace {

// Keyed row copy. Keyed layers (the sprite overlay above all) are mostly
// key: four pixels of key at a time are passed over without touching the
// destination; elsewhere a branch-free select, since sprites mix key and
// picture pixels in no predictable pattern.
inline void KeyedRow(uint16_t* d, const uint16_t* s, int32_t w, uint16_t key) {
  const uint64_t keys = 0x0001000100010001ull * key;
  int32_t i = 0;
  for (; i + 4 <= w; i += 4) {
    uint64_t four;
    std::memcpy(&four, s + i, sizeof four);
    if (four == keys) continue;
    for (int32_t k = i; k < i + 4; ++k) d[k] = s[k] != key ? s[k] : d[k];
  }
  for (; i < w; ++i) d[i] = s[i] != key ? s[i] : d[i];
}

}  // namespace

Surface::Surface(int32_t width, int32_t height, PixelLayout layout) { Create(width, height, layout); }

void Surface::Create(int32_t width, int32_t height, PixelLayout layout) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  width_ = width;
  height_ = height;
  layout_ = layout;
  // Rows are padded to a multiple of 8 pixels so that nobody mistakes the
  // pitch for width * 2.
  const int32_t rowPixels = (width + 7) & ~7;
  pitch_ = rowPixels * 2;
  pixels_.assign(static_cast<size_t>(rowPixels) * static_cast<size_t>(height), 0);
  ++changes_;
}

void Surface::Destroy() {
  ++changes_;
  width_ = height_ = pitch_ = 0;
  pixels_.clear();
  pixels_.shrink_to_fit();
  hasColorKey_ = false;
}

uint16_t Surface::PixelAt(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return Row(y)[x];
}

bool Surface::Contains(const Rect& r) const {
  return r.left >= 0 && r.top >= 0 && r.right <= width_ && r.bottom <= height_ && r.left < r.right && r.top < r.bottom;
}

int Surface::Fill(uint16_t colour) {
  if (!Exists()) return 0;
  ++changes_;
  std::fill(pixels_.begin(), pixels_.end(), colour);
  return 1;
}

void Surface::FillRect(const Rect& r, uint16_t colour) {
  const int32_t left = std::max(r.left, 0), top = std::max(r.top, 0);
  const int32_t right = std::min(r.right, width_), bottom = std::min(r.bottom, height_);
  if (left >= right || top >= bottom) return;
  for (int32_t y = top; y < bottom; ++y) std::fill(Row(y) + left, Row(y) + right, colour);
}

int Surface::Copy(int32_t x, int32_t y, const Surface& src, const Rect& srcRect, bool keyed) {
  if (!src.Contains(srcRect)) return 0;
  const Rect dst{x, y, x + srcRect.Width(), y + srcRect.Height()};
  if (!Contains(dst)) return 0;
  const int32_t w = srcRect.Width();
  const int32_t h = srcRect.Height();
  const bool useKey = keyed && src.hasColorKey_;
  const uint16_t key = src.colorKey_;
  if (&src == this) {
    // Overlapping copies inside one surface: go through a scratch copy.
    std::vector<uint16_t> tmp(static_cast<size_t>(w) * h);
    for (int32_t row = 0; row < h; ++row)
      std::memcpy(&tmp[static_cast<size_t>(row) * w], src.Row(srcRect.top + row) + srcRect.left, w * 2u);
    for (int32_t row = 0; row < h; ++row) {
      uint16_t* d = Row(y + row) + x;
      const uint16_t* s = &tmp[static_cast<size_t>(row) * w];
      if (!useKey) {
        std::memcpy(d, s, w * 2u);
      } else {
        KeyedRow(d, s, w, key);
      }
    }
    return 1;
  }
  for (int32_t row = 0; row < h; ++row) {
    uint16_t* d = Row(y + row) + x;
    const uint16_t* s = src.Row(srcRect.top + row) + srcRect.left;
    if (!useKey) {
      std::memcpy(d, s, w * 2u);
    } else {
      KeyedRow(d, s, w, key);
    }
  }
  return 1;
}

int Surface::ScaledCopy(const Rect& dstRect, const Surface& src, const Rect& srcRect, bool keyed) {
  if (!src.Contains(srcRect) || !Contains(dstRect)) return 0;
  if (dstRect.Width() == srcRect.Width() && dstRect.Height() == srcRect.Height())
    return Copy(dstRect.left, dstRect.top, src, srcRect, keyed);
  const int32_t dw = dstRect.Width();
  const int32_t dh = dstRect.Height();
  const int32_t sw = srcRect.Width();
  const int32_t sh = srcRect.Height();
  const bool useKey = keyed && src.hasColorKey_;
  const uint16_t key = src.colorKey_;
  // Same-surface scaled copies are never made by the game; read through a
  // snapshot anyway so that one could not smear.
  Surface snapshot;
  const Surface* from = &src;
  Rect fromRect = srcRect;
  if (&src == this) {
    snapshot.Create(sw, sh, src.layout_);
    snapshot.Copy(0, 0, src, srcRect, false);
    from = &snapshot;
    fromRect = Rect{0, 0, sw, sh};
  }
  // Column map on the stack for every width a screen surface can have.
  int32_t stackColumns[2048];
  std::vector<int32_t> heapColumns;
  int32_t* columns = stackColumns;
  if (dw > 2048) {
    heapColumns.resize(dw);
    columns = heapColumns.data();
  }
  for (int32_t i = 0; i < dw; ++i)
    columns[i] = fromRect.left + static_cast<int32_t>((static_cast<int64_t>(i) * sw) / dw);
  for (int32_t row = 0; row < dh; ++row) {
    const int32_t sy = fromRect.top + static_cast<int32_t>((static_cast<int64_t>(row) * sh) / dh);
    const uint16_t* s = from->Row(sy);
    uint16_t* d = Row(dstRect.top + row) + dstRect.left;
    for (int32_t i = 0; i < dw; ++i) {
      const uint16_t p = s[columns[i]];
      if (!useKey || p != key) d[i] = p;
    }
  }
  return 1;
}
