#include "platform/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>

#include "system/file_read.h"

// Mincho for the kanji where Debian ships one; the half-width face is the
// JIS X 0201 one (yen sign at 0x5C, half-width katakana) as the game expects.
const FontFilePair kGameFontFiles[] = {
    {"/usr/share/fonts/X11/misc/shnm8x16r.pcf.gz", "/usr/share/fonts/X11/misc/shnmk16min.pcf.gz"},
    {"/usr/share/fonts/X11/misc/shnm8x16r.pcf.gz", "/usr/share/fonts/X11/misc/shnmk16.pcf.gz"},
    {"/usr/share/fonts/X11/misc/8x16rk.pcf.gz", "/usr/share/fonts/X11/misc/jiskan16.pcf.gz"},
};
const int32_t kGameFontFileCount = static_cast<int32_t>(sizeof kGameFontFiles / sizeof kGameFontFiles[0]);

FontFace gGameFontFace;

namespace {

// Opens one face and checks that it can give 16-pixel cells of the width the
// game lays text out with.
FT_Face OpenFace(FT_Library library, const std::string& path, int32_t cellWidth) {
  FT_Face face = nullptr;
  // FreeType opens the file itself: only a plain file is handed to it.
  if (!IsRegularFile(path) || FT_New_Face(library, path.c_str(), 0, &face) != 0) return nullptr;
  bool ok = face->num_charmaps > 0 && face->num_fixed_sizes > 0;
  if (ok) {
    // Bitmap fonts in a national encoding have one charmap whose codes are
    // the raw encoded values; FreeType does not select it by itself.
    ok = FT_Set_Charmap(face, face->charmaps[0]) == 0;
  }
  if (ok) {
    int32_t chosen = -1;
    for (int32_t i = 0; i < face->num_fixed_sizes; ++i) {
      if (face->available_sizes[i].height == kGlyphHeight && face->available_sizes[i].width == cellWidth) chosen = i;
    }
    ok = chosen >= 0 && FT_Select_Size(face, chosen) == 0;
  }
  if (!ok) {
    FT_Done_Face(face);
    return nullptr;
  }
  return face;
}

}  // namespace

FontFace::~FontFace() { Close(); }

int FontFace::Open(const std::string& halfWidthPath, const std::string& fullWidthPath) {
  Close();
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return 0;
  FT_Face half = OpenFace(library, halfWidthPath, kHalfGlyphWidth);
  FT_Face full = half ? OpenFace(library, fullWidthPath, kFullGlyphWidth) : nullptr;
  if (!half || !full) {
    if (half) FT_Done_Face(half);
    FT_Done_FreeType(library);
    return 0;
  }
  library_ = library;
  half_ = half;
  full_ = full;
  return 1;
}

void FontFace::Close() {
  if (half_) FT_Done_Face(static_cast<FT_Face>(half_));
  if (full_) FT_Done_Face(static_cast<FT_Face>(full_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
  half_ = full_ = library_ = nullptr;
}

int FontFace::Glyph(bool fullWidth, uint32_t code, uint16_t rows[kGlyphHeight]) {
  std::memset(rows, 0, sizeof(uint16_t) * kGlyphHeight);
  FT_Face face = static_cast<FT_Face>(fullWidth ? full_ : half_);
  if (!face) return 0;
  const FT_UInt index = FT_Get_Char_Index(face, code);
  if (index == 0) return 0;
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) != 0) return 0;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return 0;
  const int32_t cellWidth = fullWidth ? kFullGlyphWidth : kHalfGlyphWidth;
  const int32_t ascender = static_cast<int32_t>(face->size->metrics.ascender >> 6);
  const int32_t top = ascender - slot->bitmap_top;
  const int32_t left = slot->bitmap_left;
  for (int32_t r = 0; r < static_cast<int32_t>(bitmap.rows); ++r) {
    const int32_t y = top + r;
    if (y < 0 || y >= kGlyphHeight) continue;
    const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
    for (int32_t c = 0; c < static_cast<int32_t>(bitmap.width); ++c) {
      const int32_t x = left + c;
      if (x < 0 || x >= cellWidth) continue;
      if (src[c >> 3] & (0x80 >> (c & 7))) rows[y] = static_cast<uint16_t>(rows[y] | (0x8000u >> x));
    }
  }
  return 1;
}
