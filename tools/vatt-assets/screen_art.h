// Full-screen pictures: the title, the logo and the two ending pictures.
#pragma once

#include "canvas.h"
#include "pixel_font.h"

Canvas DrawTitle(const PixelFont& font);
// 640 x 480, black key: drifting sprite cells at the top left, the maker's
// lettering in rows 100 to 239.
Canvas DrawLogo(const PixelFont& font);
Canvas DrawEndingBackground(const PixelFont& font);
// 640 x 480, black key: a banner in (0, 0)-(640, 150) and a plate in
// (0, 400)-(400, 480).
Canvas DrawEndingLettering(const PixelFont& font);
