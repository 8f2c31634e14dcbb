// The game's one 16-dot font: a half-width face of 8 x 16 cells indexed by
// JIS X 0201 code and a full-width face of 16 x 16 cells indexed by JIS X 0208
// code, both bitmap fonts read through FreeType. Glyphs come out as rows of
// bits, never smoothed.
#pragma once

#include <cstdint>
#include <string>

constexpr int32_t kGlyphHeight = 16;
constexpr int32_t kHalfGlyphWidth = 8;
constexpr int32_t kFullGlyphWidth = 16;

class FontFace {
 public:
  ~FontFace();
  // Opens both faces; 1 on success. A face that is not a 16-pixel-high bitmap
  // font of the expected cell width is refused.
  int Open(const std::string& halfWidthPath, const std::string& fullWidthPath);
  void Close();
  bool IsOpen() const { return half_ != nullptr && full_ != nullptr; }
  // The glyph's 16 rows, bit 15 the leftmost pixel; 1 when the font has it
  // (rows all 0 otherwise). fullWidth selects the JIS X 0208 face.
  int Glyph(bool fullWidth, uint32_t code, uint16_t rows[kGlyphHeight]);

 private:
  void* library_ = nullptr;
  void* half_ = nullptr;
  void* full_ = nullptr;
};

// The font files searched at start-up, in order of preference: pairs of
// half-width and full-width face.
struct FontFilePair {
  const char* halfWidth;
  const char* fullWidth;
};
extern const FontFilePair kGameFontFiles[];
extern const int32_t kGameFontFileCount;

extern FontFace gGameFontFace;
