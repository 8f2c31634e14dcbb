// 16-bit off-screen pictures and the rectangle operations every drawing routine
// of the game is built from. Pixels are 5-6-5 (the display's own layout) or
// 5-5-5; the green mask tells them apart, as code that writes pixels expects.
//
// No operation clips. A copy whose rectangles do not lie wholly inside both
// surfaces, or whose source rectangle is empty or inverted, is refused: it
// returns 0 and draws nothing. Several screens rely on exactly that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;   // exclusive
  int32_t bottom = 0;  // exclusive
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

enum PixelLayout : int32_t { kLayout565 = 0, kLayout555 = 1 };

class Surface {
 public:
  Surface() = default;
  Surface(int32_t width, int32_t height, PixelLayout layout = kLayout565);

  // (Re)creates the pixel store, black. A surface of size 0 exists but
  // refuses every copy.
  void Create(int32_t width, int32_t height, PixelLayout layout = kLayout565);
  void Destroy();
  bool Exists() const { return width_ > 0 && height_ > 0; }

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // Bytes per row; may exceed Width() * 2, as callers that lock must allow.
  int32_t Pitch() const { return pitch_; }
  PixelLayout Layout() const { return layout_; }
  uint32_t GreenMask() const { return layout_ == kLayout565 ? 0x07E0u : 0x03E0u; }

  // Source colour key: one colour for both ends of the range.
  void SetColorKey(uint16_t key) {
    colorKey_ = key;
    hasColorKey_ = true;
  }
  void ClearColorKey() { hasColorKey_ = false; }
  bool HasColorKey() const { return hasColorKey_; }
  uint16_t ColorKey() const { return colorKey_; }

  // Direct access to the pixels (the pitch is in bytes).
  uint16_t* Lock() {
    ++changes_;
    return pixels_.empty() ? nullptr : pixels_.data();
  }
  const uint16_t* Pixels() const { return pixels_.empty() ? nullptr : pixels_.data(); }
  void Unlock() {}
  uint16_t* Row(int32_t y) {
    ++changes_;
    return pixels_.data() + static_cast<size_t>(y) * (pitch_ / 2);
  }
  const uint16_t* Row(int32_t y) const { return pixels_.data() + static_cast<size_t>(y) * (pitch_ / 2); }
  uint16_t PixelAt(int32_t x, int32_t y) const;  // 0 outside the surface

  // Fills the whole surface with one colour.
  int Fill(uint16_t colour);
  // Fills the part of the rectangle that lies inside the surface.
  void FillRect(const Rect& r, uint16_t colour);
  // Copies src's rectangle to (x, y) of this surface, opaque or keyed by the
  // source's colour key (a keyed copy from a surface without a key is opaque).
  int Copy(int32_t x, int32_t y, const Surface& src, const Rect& srcRect, bool keyed);
  // Scaled copy (nearest neighbour) from src's rectangle onto dstRect.
  int ScaledCopy(const Rect& dstRect, const Surface& src, const Rect& srcRect, bool keyed);

  // True when the rectangle lies wholly inside the surface and is not empty.
  bool Contains(const Rect& r) const;

  // Grows with every operation that may write pixels (fills, copies onto the
  // surface, writable access): a routine that remembers what it drew last can
  // tell that nothing else has drawn since.
  uint64_t Changes() const { return changes_; }

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t pitch_ = 0;
  PixelLayout layout_ = kLayout565;
  uint16_t colorKey_ = 0;
  bool hasColorKey_ = false;
  uint64_t changes_ = 0;
  std::vector<uint16_t> pixels_;
};
