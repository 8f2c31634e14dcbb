// The character sheet and the talk sheet (menu window frames, the menu
// cursor, the information panel's background).
#pragma once

#include "canvas.h"
#include "pixel_font.h"

// char00: four facings (rows: down, up, right, left) of three frames each at
// x 0, 32, 64 (two strides and the upright pose between them).
Canvas DrawCharacterSheet();
// talk: window frame pieces for both styles, the cursor cells at x 48 and the
// panel background at x 496 to 640. Black is the key.
Canvas DrawTalkSheet(const PixelFont& font);
