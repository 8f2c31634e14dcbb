/*
 * Draws text in a proportional bitmap font and dresses it up as lettering. Load fills the glyph
 * table and has to come first; without it TextWidth and Mask treat every character as unknown.
 * Mask turns a text into plain ink, and StyleLettering works on that ink alone. TextWidth and Mask
 * must agree on how far each character moves the pen, or the text would outgrow its canvas.
 */
#include "pixel_font.h"

#include <algorithm>
#include <fstream>

bool PixelFont::Load(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read font file " + path;
    return false;
  }
  glyphs_.clear();
  std::string line;
  char current = 0;
  bool have = false;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Inside a block a lone "#" is a row of a glyph one pixel wide, so it is passed over only
    // outside one.
    if (line.rfind("# ", 0) == 0 || line == "#") {
      if (!have) continue;
    }
    if (line.rfind("glyph ", 0) == 0) {
      std::string name = line.substr(6);
      if (name == "space")
        current = ' ';
      else if (name.size() == 1)
        current = name[0];
      else {
        error = path + ":" + std::to_string(lineNo) + ": bad glyph name '" + name + "'";
        return false;
      }
      // A second block for the same character replaces the first.
      glyphs_[current] = Glyph{};
      have = true;
      continue;
    }
    if (line.empty()) {
      have = false;
      continue;
    }
    if (!have) continue;
    for (char ch : line)
      if (ch != '#' && ch != '.') {
        error = path + ":" + std::to_string(lineNo) + ": glyph rows hold only '#' and '.'";
        return false;
      }
    Glyph& g = glyphs_[current];
    if (g.rows.size() >= 9) {
      error = path + ":" + std::to_string(lineNo) + ": a glyph has at most 9 rows";
      return false;
    }
    // The first row fixes the width; Mask indexes every row by it, so a shorter one would be read
    // past its end.
    if (g.rows.empty()) g.width = static_cast<int>(line.size());
    if (static_cast<int>(line.size()) != g.width) {
      error = path + ":" + std::to_string(lineNo) + ": glyph rows differ in width";
      return false;
    }
    g.rows.push_back(line);
  }
  if (glyphs_.empty()) {
    error = path + ": no glyphs";
    return false;
  }
  return true;
}

int PixelFont::TextWidth(const std::string& text) const {
  int w = 0;
  for (char ch : text) {
    auto it = glyphs_.find(ch);
    // An unknown character takes 3 pixels plus the gap, the same 4 that Mask skips.
    w += (it == glyphs_.end() ? 3 : it->second.width) + 1;
  }
  return w > 0 ? w - 1 : 0;
}

Canvas PixelFont::Mask(const std::string& text, int scale, int slant) const {
  const int rows = 9;
  int width = (TextWidth(text) + slant * rows / 2 + 1) * scale;
  Canvas out(width, rows * scale);
  int pen = 0;
  for (char ch : text) {
    auto it = glyphs_.find(ch);
    if (it == glyphs_.end()) {
      pen += 4;
      continue;
    }
    const Glyph& g = it->second;
    for (size_t r = 0; r < g.rows.size(); ++r)
      for (int c = 0; c < g.width; ++c) {
        if (g.rows[r][c] != '#') continue;
        // Row 7 is the pivot: slant 2 at scale 4 moves row 0 right by 28 pixels and row 8 left by
        // 4. The slant * scale added below keeps row 8 inside the canvas.
        int lean = slant > 0 ? (slant * (7 - static_cast<int>(r)) * scale) / 2 : 0;
        out.FillRect((pen + c) * scale + lean + slant * scale, static_cast<int>(r) * scale, scale, scale,
                     Rgb{255, 255, 255});
      }
    pen += g.width + 1;
  }
  return out;
}

Canvas StyleLettering(const Canvas& mask, Rgb top, Rgb bottom, Rgb outlineColour, int outline, int shadow) {
  const int pad = outline + shadow + 1;
  Canvas out(mask.Width() + 2 * pad, mask.Height() + 2 * pad);
  // Find the ink's vertical extent so the gradient spans the letters only.
  int y0 = mask.Height(), y1 = 0;
  for (int y = 0; y < mask.Height(); ++y)
    for (int x = 0; x < mask.Width(); ++x)
      if (mask.Opaque(x, y)) {
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  if (y1 < y0) return out;
  Canvas body(out.Width(), out.Height());
  for (int y = 0; y < mask.Height(); ++y)
    for (int x = 0; x < mask.Width(); ++x) {
      if (!mask.Opaque(x, y)) continue;
      double t = static_cast<double>(y - y0) / std::max(1, y1 - y0);
      // Banded gradient with ordered dithering, like a 16-colour ramp.
      double band = t * 6.0;
      // With t = 0.4 the band is 2.4: pixels whose Bayer threshold is under 0.4 take step 3, the
      // others step 2, which breaks up the edges between colours.
      int b = static_cast<int>(band) + ((band - static_cast<int>(band)) > Bayer(x, y) ? 1 : 0);
      Rgb c = Mix(top, bottom, std::min(b, 6) / 6.0);
      bool rimTop = !mask.Opaque(x, y - 1) || !mask.Opaque(x - 1, y);
      bool rimBottom = !mask.Opaque(x, y + 1) || !mask.Opaque(x + 1, y);
      if (rimTop)
        c = Shade(c, 1.45);
      else if (rimBottom)
        c = Shade(c, 0.7);
      body.Set(x + pad, y + pad, c);
    }
  Canvas ring = body;
  for (int i = 0; i < outline; ++i) ring.Outline(outlineColour);
  // Shadow: the outlined shape, darker, offset down-right.
  for (int y = 0; y < ring.Height(); ++y)
    for (int x = 0; x < ring.Width(); ++x)
      if (ring.Opaque(x, y))
        for (int s = 1; s <= shadow; ++s) out.Set(x + s, y + s, Shade(outlineColour, 0.5));
  // Pasted after the shadow, so that the letters lie on top of it.
  out.Paste(ring, 0, 0);
  return out;
}
