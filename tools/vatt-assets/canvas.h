// A true-colour drawing board for the data set's pictures, with a per-pixel
// transparency flag. Pictures are drawn here with shading and dithering and
// then written as 24-bit BMP files; transparent pixels become the picture's
// key colour, which the game reads from the top-left pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

Rgb MakeRgb(int r, int g, int b);
Rgb ParseRgb(const std::string& hex, Rgb fallback);  // "#rrggbb" or "rrggbb"
Rgb Mix(Rgb a, Rgb b, double t);                     // t 0 gives a, 1 gives b
Rgb Shade(Rgb c, double factor);                     // < 1 darker, > 1 lighter
// Deterministic noise in 0..1 for a cell and seed (no global random state,
// so the same sources always give the same bytes).
double Noise(int x, int y, int seed);
// Ordered-dither threshold in 0..1 for a pixel (4 x 4 Bayer matrix).
double Bayer(int x, int y);

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  void Set(int x, int y, Rgb c);              // opaque; ignored outside
  void Blend(int x, int y, Rgb c, double a);  // over what is there; makes it opaque
  void Clear(int x, int y);                   // transparent
  Rgb Get(int x, int y) const;
  bool Opaque(int x, int y) const;

  void FillRect(int x, int y, int w, int h, Rgb c);
  void ClearRect(int x, int y, int w, int h);
  void FrameRect(int x, int y, int w, int h, Rgb c);
  void Line(int x0, int y0, int x1, int y1, Rgb c);
  // Vertical gradient with ordered dithering between the two colours.
  void Gradient(int x, int y, int w, int h, Rgb top, Rgb bottom);
  void FillEllipse(double cx, double cy, double rx, double ry, Rgb c);
  // A raised box: face colour with light top-left edges and dark bottom-right.
  void Bevel(int x, int y, int w, int h, Rgb face, int depth);

  // Draws every opaque pixel of src at (x, y); transparent pixels leave this
  // board as it is.
  void Paste(const Canvas& src, int x, int y);
  // Copies src whole, transparency included, to (x, y).
  void Put(const Canvas& src, int x, int y);
  // Transparent pixels next to opaque ones (4-neighbourhood) get colour c.
  void Outline(Rgb c);
  Canvas Crop(int x, int y, int w, int h) const;

  // 24-bit BMP, bottom-up rows. Transparent pixels are written as `key`;
  // opaque pixels whose 16-bit form (5-6-5) equals the key's are nudged, so
  // only transparent pixels are keyed by the game.
  bool WriteBmp(const std::string& path, Rgb key) const;
  // Plain 24-bit BMP with no key handling (full-screen pictures).
  bool WriteBmp(const std::string& path) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Rgb> pixels_;
  std::vector<uint8_t> opaque_;
};

uint16_t To565(Rgb c);
