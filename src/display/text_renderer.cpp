#include "display/text_renderer.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "display/display_device.h"
#include "display/frame_pacing.h"
#include "platform/font_face.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kJisRowCount = 94;

// Glyphs are fetched from the font once and kept: the panel renders seven
// texts on every frame of play.
struct CachedGlyph {
  uint8_t state = 0;  // 0 not fetched yet, 1 present, 2 the font has none
  uint16_t rows[kGlyphHeight] = {};
};
CachedGlyph halfGlyphs[256];
CachedGlyph fullGlyphs[kJisRowCount * kJisRowCount];

void ClearGlyphCache() {
  for (CachedGlyph& g : halfGlyphs) g.state = 0;
  for (CachedGlyph& g : fullGlyphs) g.state = 0;
}

// One character of a Shift-JIS text.
struct SjisChar {
  int32_t length = 1;   // bytes taken from the text
  bool full = false;    // full-width (16 pixels) or half-width (8)
  bool mapped = false;  // code below names a font cell
  uint32_t code = 0;    // JIS X 0201 byte or JIS X 0208 code
};

bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

SjisChar NextChar(const std::string& text, size_t pos) {
  SjisChar c;
  const uint8_t b1 = static_cast<uint8_t>(text[pos]);
  if (!IsLeadByte(b1) || pos + 1 >= text.size()) {
    // A lone lead byte at the end still takes its half-width cell.
    c.mapped = !IsLeadByte(b1);
    c.code = b1;
    return c;
  }
  const uint8_t b2 = static_cast<uint8_t>(text[pos + 1]);
  c.length = 2;
  c.full = true;
  const bool trailOk = (b2 >= 0x40 && b2 <= 0x7E) || (b2 >= 0x80 && b2 <= 0xFC);
  if (!trailOk || b1 > 0xEF) return c;  // user-defined or vendor area: no glyph
  uint32_t lead = b1 >= 0xE0 ? b1 - 0x40u : b1;
  uint32_t row = (lead - 0x81u) * 2u + 0x21u;
  uint32_t cell;
  if (b2 >= 0x9F) {
    row += 1;
    cell = b2 - 0x9Fu + 0x21u;
  } else {
    cell = b2 - 0x40u + 0x21u - (b2 >= 0x80 ? 1u : 0u);
  }
  c.mapped = true;
  c.code = (row << 8) | cell;
  return c;
}

// The glyph's rows, or nullptr when the font has no glyph for it.
const uint16_t* GlyphRows(const SjisChar& c) {
  if (!c.mapped || !gGameFontFace.IsOpen()) return nullptr;
  CachedGlyph* slot;
  if (c.full) {
    const uint32_t row = (c.code >> 8) - 0x21u;
    const uint32_t cell = (c.code & 0xFFu) - 0x21u;
    if (row >= kJisRowCount || cell >= kJisRowCount) return nullptr;
    slot = &fullGlyphs[row * kJisRowCount + cell];
  } else {
    slot = &halfGlyphs[c.code & 0xFFu];
  }
  if (slot->state == 0) slot->state = gGameFontFace.Glyph(c.full, c.code, slot->rows) ? 1 : 2;
  return slot->state == 1 ? slot->rows : nullptr;
}

// Writes the text at (0, 0) of the surface: letter pixels in `pixel`, the
// rest of each character cell black when opaque. Columns past the surface's
// right edge are not written. Returns 0 when there is no font to draw with.
int RenderText(Surface& surface, const std::string& text, uint16_t pixel, bool opaque) {
  if (!gGameFontFace.IsOpen() || !surface.Exists()) return 0;
  const int32_t rows = surface.Height() < kGlyphHeight ? surface.Height() : kGlyphHeight;
  int32_t penX = 0;
  for (size_t pos = 0; pos < text.size() && penX < surface.Width();) {
    const SjisChar c = NextChar(text, pos);
    pos += c.length;
    const int32_t cellWidth = c.full ? kFullGlyphWidth : kHalfGlyphWidth;
    const uint16_t* glyph = GlyphRows(c);
    const int32_t width = penX + cellWidth <= surface.Width() ? cellWidth : surface.Width() - penX;
    for (int32_t y = 0; y < rows; ++y) {
      uint16_t* out = surface.Row(y) + penX;
      const uint16_t bits = glyph ? glyph[y] : 0;
      for (int32_t x = 0; x < width; ++x) {
        if (bits & (0x8000u >> x)) {
          out[x] = pixel;
        } else if (opaque) {
          out[x] = 0;
        }
      }
    }
    penX += cellWidth;
  }
  return 1;
}

void (*textObserver)(const DrawnText& text) = nullptr;

void Observe(const std::string& sjis, int32_t x, int32_t y, int32_t target, uint32_t colour) {
  if (textObserver == nullptr) return;
  DrawnText d{sjis, x, y, 0, 0, target, colour, FontCoversText(sjis)};
  MeasureText(sjis, &d.width, &d.height);
  textObserver(d);
}

void LimitTextExtent() {
  if (gDisplayDevice.textExtent[0] > 639) gDisplayDevice.textExtent[0] = 639;
  if (gDisplayDevice.textExtent[1] > 479) gDisplayDevice.textExtent[1] = 479;
}

// The text output failed: Abort ends the game, Retry tries again, Ignore
// goes on without the text.
void RenderWithRetry(Surface& surface, const std::string& text, uint16_t pixel) {
  while (!RenderText(surface, text, pixel, true)) {
    const std::string message = TextFormat("message.text_error", {SjisToUtf8(text), "the game font is not open"});
    const int answer = PlatformAbortRetryIgnore(message, Text("message.text_error.caption"));
    if (answer == 0) std::exit(1);
    if (answer == 2) return;
  }
}

}  // namespace

int OpenGameFont() {
  ClearGlyphCache();
  for (int32_t i = 0; i < kGameFontFileCount; ++i) {
    if (gGameFontFace.Open(kGameFontFiles[i].halfWidth, kGameFontFiles[i].fullWidth)) {
      gDisplayDevice.font = &gGameFontFace;
      return 1;
    }
  }
  gDisplayDevice.font = nullptr;
  return 0;
}

void CloseGameFont() {
  gGameFontFace.Close();
  ClearGlyphCache();
  gDisplayDevice.font = nullptr;
}

bool GameFontOpen() { return gGameFontFace.IsOpen(); }

uint16_t ColourToPixel(uint32_t colour, PixelLayout layout) {
  const uint32_t r = colour & 0xFFu;
  const uint32_t g = (colour >> 8) & 0xFFu;
  const uint32_t b = (colour >> 16) & 0xFFu;
  if (layout == kLayout565) return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
  return static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

void MeasureText(const std::string& sjis, int32_t* width, int32_t* height) {
  int32_t w = 0;
  for (size_t pos = 0; pos < sjis.size();) {
    const SjisChar c = NextChar(sjis, pos);
    pos += c.length;
    w += c.full ? kFullGlyphWidth : kHalfGlyphWidth;
  }
  *width = w;
  *height = kGlyphHeight;
}

bool FontCoversText(const std::string& sjis) {
  for (size_t pos = 0; pos < sjis.size();) {
    const SjisChar c = NextChar(sjis, pos);
    pos += c.length;
    if (!GlyphRows(c)) return false;
  }
  return true;
}

void SetTextObserver(void (*observer)(const DrawnText& text)) { textObserver = observer; }

const std::string& GameText(const char* id) {
  // Menus and the panel run on the main thread only.
  static std::vector<std::map<std::string, std::string, std::less<>>> converted;
  const int32_t language = CurrentLanguage();
  if (static_cast<int32_t>(converted.size()) <= language) converted.resize(language + 1);
  auto& cache = converted[language];
  auto it = cache.find(std::string_view(id));
  if (it == cache.end()) it = cache.emplace(id, Utf8ToSjis(Text(id))).first;
  return it->second;
}

std::string GameTextFormat(const char* id, std::initializer_list<TextArg> args) {
  // Formatting works on the Shift-JIS form: a '%' byte is never part of a
  // two-byte character.
  const std::vector<TextArg> values(args);
  std::string out;
  if (FormatWith(GameText(id), values, &out)) return out;
  const int32_t language = CurrentLanguage();
  SetLanguage(0);
  const std::string japanese = GameText(id);
  SetLanguage(language);
  if (FormatWith(japanese, values, &out)) return out;
  return GameText(id);
}

void DrawText(const std::string& sjis, int32_t x, int32_t y, uint32_t colour) {
  Observe(sjis, x, y, 0, colour);
  Surface& scratch = gDisplayDevice.textSurface;
  if (!scratch.Exists()) return;
  MeasureText(sjis, &gDisplayDevice.textExtent[0], &gDisplayDevice.textExtent[1]);
  RenderWithRetry(scratch, sjis, ColourToPixel(colour, scratch.Layout()));
  LimitTextExtent();
  // A text wider than the scratch surface is refused here and not drawn.
  gDisplayDevice.panelSurface.Copy(x, y, scratch,
                                   Rect{0, 0, gDisplayDevice.textExtent[0], gDisplayDevice.textExtent[1]}, false);
}

void DrawTextBold(const std::string& sjis, int32_t x, int32_t y, uint32_t colour, int32_t target) {
  Observe(sjis, x, y, target == 1 ? 1 : 2, colour);
  Surface& scratch = gDisplayDevice.textSurface;
  if (!scratch.Exists()) return;
  MeasureText(sjis, &gDisplayDevice.textExtent[0], &gDisplayDevice.textExtent[1]);
  const int32_t height = gDisplayDevice.textExtent[1];
  scratch.Fill(0);
  const uint16_t pixel = ColourToPixel(colour, scratch.Layout());
  RenderText(scratch, sjis, pixel, true);
  // The probe just below the text: the value the letters really got, which
  // the menus' blended showing must keep unmixed.
  if (height + 1 < scratch.Height()) scratch.Row(height + 1)[0] = pixel;
  PlatformReadEvents();
  const uint16_t* pixels = scratch.Lock();
  if (!pixels || height + 1 >= scratch.Height()) return;
  const uint32_t probe = scratch.Row(height + 1)[0];
  scratch.Unlock();
  bool known = false;
  const int32_t count = gDisplayDevice.solidColourCount < 0 ? 0 : gDisplayDevice.solidColourCount;
  for (int32_t i = 0; i < count && i < kMaxSolidColours; ++i) {
    if (gDisplayDevice.solidColours[i] == probe) {
      known = true;
      break;
    }
  }
  if (!known && count < kMaxSolidColours) {
    gDisplayDevice.solidColours[count] = probe;
    gDisplayDevice.solidColourCount = count + 1;
  }
  LimitTextExtent();
  Surface& dest = target == 1 ? gDisplayDevice.menuSurface : gDisplayDevice.overlaySurface;
  const Rect box{0, 0, gDisplayDevice.textExtent[0], gDisplayDevice.textExtent[1]};
  dest.Copy(x, y, scratch, box, true);
  dest.Copy(x + 1, y, scratch, box, true);
}

void DrawTextBoldOn(Surface& target, const std::string& sjis, int32_t x, int32_t y, uint32_t colour) {
  Observe(sjis, x, y, 3, colour);
  Surface& scratch = gDisplayDevice.textSurface;
  if (!scratch.Exists()) return;
  int32_t width = 0, height = 0;
  MeasureText(sjis, &width, &height);
  scratch.Fill(0);
  RenderText(scratch, sjis, ColourToPixel(colour, scratch.Layout()), true);
  const Rect box{0, 0, width, height};
  target.Copy(x, y, scratch, box, true);
  target.Copy(x + 1, y, scratch, box, true);
}
