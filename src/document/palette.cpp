#include "document/palette.h"

#include "document/edit_document.h"

const PaletteItem kPalette[] = {
    {kPaletteGround, 0, "editor.part.floor"},
    {kPaletteGround, 1, "editor.part.wall"},
    {kPaletteGround, 3, "editor.part.one_way_up"},
    {kPaletteGround, 4, "editor.part.one_way_right"},
    {kPaletteGround, 5, "editor.part.one_way_down"},
    {kPaletteGround, 6, "editor.part.one_way_left"},
    {kPaletteGround, 7, "editor.part.ice"},
    {kPaletteGround, 10, "editor.part.cracked_ice"},
    {kPaletteGround, 21, "editor.part.hole"},
    {kPaletteGround, 22, "editor.part.pit"},
    {kPaletteGround, 30, "editor.part.goal"},
    {kPaletteGround, 39, "editor.part.jump_pad"},
    {kPaletteGround, 40, "editor.part.jump_pad_moving"},
    {kPaletteGround, 44, "editor.part.conveyor_up"},
    {kPaletteGround, 52, "editor.part.conveyor_right"},
    {kPaletteGround, 60, "editor.part.conveyor_down"},
    {kPaletteGround, 68, "editor.part.conveyor_left"},
    {kPaletteGround, 77, "editor.part.bridge"},
    {kPaletteGround, 81, "editor.part.magnet_wall"},
    {kPaletteGround, 82, "editor.part.rubber_wall"},
    {kPaletteGround, 83, "editor.part.barrier"},
    {kPaletteGround, 97, "editor.part.sunk_magnet"},
    {kPaletteObject, 1, "editor.part.block"},
    {kPaletteObject, 9, "editor.part.filler_block"},
    {kPaletteObject, 3, "editor.part.arrow_up"},
    {kPaletteObject, 4, "editor.part.arrow_right"},
    {kPaletteObject, 5, "editor.part.arrow_down"},
    {kPaletteObject, 6, "editor.part.arrow_left"},
    {kPaletteObject, 7, "editor.part.bomb"},
    {kPaletteObject, 10, "editor.part.heavy_block"},
    {kPaletteObject, 11, "editor.part.magnet_block"},
    {kPaletteStart, 0, "editor.part.start"},
    {kPaletteWarp, 0, "editor.part.warp"},
    {kPaletteErase, 0, "editor.part.eraser"},
};
const int32_t kPaletteSize = static_cast<int32_t>(sizeof kPalette / sizeof kPalette[0]);

int32_t FindPaletteItem(int32_t kind, uint8_t code) {
  for (int32_t i = 0; i < kPaletteSize; ++i)
    if (kPalette[i].kind == kind && kPalette[i].code == code) return i;
  return -1;
}

bool ApplyPaletteItem(EditDocument& document, const PaletteItem& item, int32_t x, int32_t y) {
  switch (item.kind) {
    case kPaletteGround: return document.SetGround(x, y, item.code);
    case kPaletteObject: return document.SetObject(x, y, item.code);
    case kPaletteStart: return document.PlaceStart(x, y);
    case kPaletteErase: return document.Erase(x, y);
    default: return false;
  }
}

bool PaletteItemFills(const PaletteItem& item) {
  return item.kind == kPaletteGround || item.kind == kPaletteObject || item.kind == kPaletteErase;
}
