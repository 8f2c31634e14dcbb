// The palette of the stage editor: every ground and object kind a stage is
// made of, the character's start, warps and the eraser. Each item names its
// text (a short name in the player's language) by its id.
#pragma once

#include <cstdint>

class EditDocument;

enum PaletteKind : int32_t {
  kPaletteGround = 0,
  kPaletteObject,
  kPaletteStart,
  kPaletteWarp,
  kPaletteErase,
};

struct PaletteItem {
  int32_t kind;
  uint8_t code;        // the ground or object code
  const char* textId;  // its short name
};

extern const PaletteItem kPalette[];
extern const int32_t kPaletteSize;

// The item's place in the palette by kind and code, or -1.
int32_t FindPaletteItem(int32_t kind, uint8_t code);
// Puts the item on a cell: a ground or an object (the other layer stays), the
// start, or the eraser. Warps take two cells and are placed by the editor.
// Returns true when the stage changed.
bool ApplyPaletteItem(EditDocument& document, const PaletteItem& item, int32_t x, int32_t y);
// Whether the item can fill a rectangle (grounds, objects, the eraser).
bool PaletteItemFills(const PaletteItem& item);
