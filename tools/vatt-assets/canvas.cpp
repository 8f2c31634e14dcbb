/*
 * Draws into a board that keeps a colour and an opaque flag for each pixel, and turns the board
 * into a 24-bit BMP. The shapes go through Set, Clear and Get, which check the bounds, so a shape
 * may hang over the edge and is simply cut off. The colour helpers depend on their arguments
 * alone, which keeps the pictures repeatable. Transparency lives in the flags until WriteBmpImpl
 * turns it into the key colour or black.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Adding 0.5 before the cast rounds to nearest: 127.5 becomes 128, while 255 becomes 255.5 and is
// cut back to 255.
uint8_t Clamp8(double v) {
  if (v < 0) return 0;
  if (v > 255) return 255;
  return static_cast<uint8_t>(v + 0.5);  // NOLINT(bugprone-incorrect-roundings): v is 0..255 here
}

// Low byte first whatever the host's byte order, as BMP fields require.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

Rgb MakeRgb(int r, int g, int b) { return Rgb{Clamp8(r), Clamp8(g), Clamp8(b)}; }

// Exactly six hex digits must remain after one optional '#'; anything else gives the fallback
// whole, never a half-read colour. "#ff8000" gathers v = 0xFF8000 and comes out as 255, 128, 0.
Rgb ParseRgb(const std::string& hex, Rgb fallback) {
  std::string h = hex;
  if (!h.empty() && h[0] == '#') h.erase(0, 1);
  if (h.size() != 6) return fallback;
  unsigned v = 0;
  for (char ch : h) {
    v <<= 4;
    if (ch >= '0' && ch <= '9')
      v |= ch - '0';
    else if (ch >= 'a' && ch <= 'f')
      v |= ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F')
      v |= ch - 'A' + 10;
    else
      return fallback;
  }
  return Rgb{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

Rgb Mix(Rgb a, Rgb b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return Rgb{Clamp8(a.r + (b.r - a.r) * t), Clamp8(a.g + (b.g - a.g) * t), Clamp8(a.b + (b.b - a.b) * t)};
}

// Up to 1 the channels are scaled towards black; above 1 the excess is the share of white mixed
// in, so 1.35 mixes in 35 % and 2 or more is pure white.
Rgb Shade(Rgb c, double f) {
  if (f <= 1.0) return Rgb{Clamp8(c.r * f), Clamp8(c.g * f), Clamp8(c.b * f)};
  double t = std::min(f - 1.0, 1.0);
  return Mix(c, Rgb{255, 255, 255}, t);
}

double Noise(int x, int y, int seed) {
  // The sums are unsigned because they are meant to wrap; negative cells work too.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFF) / 65535.0;
}

double Bayer(int x, int y) {
  static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // The half step keeps thresholds between 0.03125 and 0.96875, so a fraction of 0 never passes
  // one. The masks repeat the matrix every 4 pixels.
  return (m[y & 3][x & 3] + 0.5) / 16.0;
}

// The low bits are dropped, so different colours can share a form: 0, 0, 0 and 7, 3, 7 both give
// 0.
uint16_t To565(Rgb c) { return static_cast<uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3)); }

// Negative sizes become 0, giving an empty board. The vectors are sized from width_ and height_,
// which must therefore stay declared before them. The board starts fully transparent.
Canvas::Canvas(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * height_),
      opaque_(static_cast<size_t>(width_) * height_, 0) {}

void Canvas::Set(int x, int y, Rgb c) {
  if (!Inside(x, y)) return;
  size_t i = static_cast<size_t>(y) * width_ + x;
  pixels_[i] = c;
  opaque_[i] = 1;
}

void Canvas::Blend(int x, int y, Rgb c, double a) {
  if (!Inside(x, y)) return;
  size_t i = static_cast<size_t>(y) * width_ + x;
  // A transparent pixel has no colour to mix with, so it takes c in full whatever a is.
  pixels_[i] = opaque_[i] ? Mix(pixels_[i], c, a) : c;
  opaque_[i] = 1;
}

void Canvas::Clear(int x, int y) {
  if (!Inside(x, y)) return;
  // Only the flag changes: Get still returns the old colour, so ask Opaque before relying on it.
  opaque_[static_cast<size_t>(y) * width_ + x] = 0;
}

Rgb Canvas::Get(int x, int y) const {
  if (!Inside(x, y)) return Rgb{};
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

bool Canvas::Opaque(int x, int y) const { return Inside(x, y) && opaque_[static_cast<size_t>(y) * width_ + x] != 0; }

void Canvas::FillRect(int x, int y, int w, int h, Rgb c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) Set(i, j, c);
}

void Canvas::ClearRect(int x, int y, int w, int h) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) Clear(i, j);
}

void Canvas::FrameRect(int x, int y, int w, int h, Rgb c) {
  for (int i = x; i < x + w; ++i) {
    Set(i, y, c);
    Set(i, y + h - 1, c);
  }
  for (int j = y; j < y + h; ++j) {
    Set(x, j, c);
    Set(x + w - 1, j, c);
  }
}

// Bresenham's line, both ends included. err weighs the x distance against the negated y distance;
// when both tests pass, the step is diagonal. From (0,0) to (2,1) it sets (0,0), (1,1) and (2,1).
void Canvas::Line(int x0, int y0, int x1, int y1, Rgb c) {
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Set(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Canvas::Gradient(int x, int y, int w, int h, Rgb top, Rgb bottom) {
  // Eight bands, dithered into each other: the look of a limited palette.
  for (int j = 0; j < h; ++j) {
    // A single row takes the top colour; without the test it would divide by zero.
    double t = h > 1 ? static_cast<double>(j) / (h - 1) : 0.0;
    double band = t * 8.0;
    int b0 = static_cast<int>(band);
    double frac = band - b0;
    for (int i = 0; i < w; ++i) {
      // The fraction decides how many pixels move on to the next band. With h = 17, row 1 has band
      // 0.5, so half its pixels, those with a threshold below 0.5, take band 1.
      int b = b0 + (frac > Bayer(x + i, y + j) ? 1 : 0);
      Set(x + i, y + j, Mix(top, bottom, std::min(b, 8) / 8.0));
    }
  }
}

void Canvas::FillEllipse(double cx, double cy, double rx, double ry, Rgb c) {
  if (rx <= 0 || ry <= 0) return;
  int x0 = static_cast<int>(std::floor(cx - rx)), x1 = static_cast<int>(std::ceil(cx + rx));
  int y0 = static_cast<int>(std::floor(cy - ry)), y1 = static_cast<int>(std::ceil(cy + ry));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      // Tests the pixel's centre, so a whole-number cx gives a symmetric shape: cx = 2, rx = 2
      // fills columns 0 to 3 at the widest.
      double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) Set(x, y, c);
    }
}

void Canvas::Bevel(int x, int y, int w, int h, Rgb face, int depth) {
  FillRect(x, y, w, h, face);
  Rgb light = Shade(face, 1.35), dark = Shade(face, 0.55);
  for (int d = 0; d < depth; ++d) {
    for (int i = x + d; i < x + w - d; ++i) {
      Set(i, y + d, light);
      Set(i, y + h - 1 - d, dark);
    }
    // The columns are drawn after the rows and so own the shared corners: top right ends dark,
    // bottom left ends light.
    for (int j = y + d; j < y + h - d; ++j) {
      Set(x + d, j, light);
      Set(x + w - 1 - d, j, dark);
    }
  }
}

void Canvas::Paste(const Canvas& src, int x, int y) {
  for (int j = 0; j < src.height_; ++j)
    for (int i = 0; i < src.width_; ++i)
      if (src.Opaque(i, j)) Set(x + i, y + j, src.Get(i, j));
}

void Canvas::Put(const Canvas& src, int x, int y) {
  for (int j = 0; j < src.height_; ++j)
    for (int i = 0; i < src.width_; ++i) {
      if (src.Opaque(i, j))
        Set(x + i, y + j, src.Get(i, j));
      else
        Clear(x + i, y + j);
    }
}

void Canvas::Outline(Rgb c) {
  // Edges are collected before any is coloured; otherwise each new outline pixel would count as
  // opaque and the outline would spread. Calling again adds another ring.
  std::vector<uint8_t> edge(opaque_.size(), 0);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      if (Opaque(x, y)) continue;
      if (Opaque(x - 1, y) || Opaque(x + 1, y) || Opaque(x, y - 1) || Opaque(x, y + 1))
        edge[static_cast<size_t>(y) * width_ + x] = 1;
    }
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (edge[static_cast<size_t>(y) * width_ + x]) Set(x, y, c);
}

Canvas Canvas::Crop(int x, int y, int w, int h) const {
  // The result is w x h even where the area leaves this board; those pixels stay transparent.
  Canvas out(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if (Opaque(x + i, y + j)) out.Set(i, j, Get(x + i, y + j));
  return out;
}

static bool WriteBmpImpl(const std::string& path, int width, int height, const std::vector<Rgb>& pixels,
                         const std::vector<uint8_t>& opaque, bool keyed, Rgb key) {
  // BMP rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes and gets a stride of 16.
  const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t imageSize = stride * static_cast<uint32_t>(height);
  std::vector<uint8_t> out;
  out.reserve(54 + imageSize);
  out.push_back('B');
  out.push_back('M');
  // The pixels start at byte 54, after a 14-byte file header and a 40-byte picture header.
  Put32(out, 54 + imageSize);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, imageSize);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  const uint16_t key16 = To565(key);
  // A positive height in the header means the bottom row comes first.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      size_t i = static_cast<size_t>(y) * width + x;
      Rgb c = pixels[i];
      if (keyed) {
        if (!opaque[i]) {
          c = key;
        } else if (To565(c) == key16) {
          // One step of the 5-bit blue channel is 8, so this always changes the 16-bit form. With
          // a black key, 2, 1, 3 becomes 2, 1, 11. Bright blues go down instead, so the byte
          // cannot overflow.
          c.b = static_cast<uint8_t>(c.b >= 128 ? c.b - 8 : c.b + 8);
        }
      } else if (!opaque[i]) {
        c = Rgb{};
      }
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
    }
    for (uint32_t p = static_cast<uint32_t>(width) * 3; p < stride; ++p) out.push_back(0);
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose stands first so that the file is closed even after a short write; it can also report
  // buffered bytes that failed to reach the disk.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

bool Canvas::WriteBmp(const std::string& path, Rgb key) const {
  return WriteBmpImpl(path, width_, height_, pixels_, opaque_, true, key);
}

bool Canvas::WriteBmp(const std::string& path) const {
  return WriteBmpImpl(path, width_, height_, pixels_, opaque_, false, Rgb{});
}
