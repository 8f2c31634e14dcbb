// The application icon: the hero's head in his red cap, drawn anew at each
// size the desktop asks for (never one picture scaled), as crisp pixel art.
#pragma once

#include <string>

#include "canvas.h"

// The sizes installed under share/icons/hicolor/<N>x<N>/apps.
inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The icon at `size` pixels square; transparent around the figure.
Canvas DrawIcon(int size);

// Writes OUT/hicolor/<N>x<N>/apps/<appId>.png for every size. Returns 1, or 0
// with a message in `error`.
int BuildIcons(const std::string& out, const std::string& appId, std::string& error);
