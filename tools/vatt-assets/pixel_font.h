// The proportional pixel font of the data set's lettering (title, logo,
// ending), read from a text file of glyph blocks.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "canvas.h"

struct Glyph {
  int width = 0;
  std::vector<std::string> rows;  // '#' is ink
};

class PixelFont {
 public:
  // Reads the glyph file; false with a message in `error` when it cannot be
  // read or a glyph block is malformed.
  bool Load(const std::string& path, std::string& error);
  // Width in font pixels of a text (one pixel of space between glyphs).
  int TextWidth(const std::string& text) const;
  // Ink mask of a text with every font pixel drawn as a scale x scale block,
  // and `slant` pixels of italic lean per font row (0 for upright).
  Canvas Mask(const std::string& text, int scale, int slant = 0) const;

 private:
  std::map<char, Glyph> glyphs_;
};

// Turns an ink mask into finished lettering: a vertical gradient from `top`
// to `bottom`, a light rim on upper edges, a dark outline `outline` pixels
// wide and a drop shadow offset by `shadow` pixels.
Canvas StyleLettering(const Canvas& mask, Rgb top, Rgb bottom, Rgb outlineColour, int outline, int shadow);
