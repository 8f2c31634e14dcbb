#include "sprite_art.h"

#include <algorithm>
#include <cmath>

namespace {

const Rgb kOutline{28, 20, 36};
const Rgb kSkin{248, 200, 160};
const Rgb kHair{120, 60, 30};
const Rgb kCap{220, 60, 50};
const Rgb kTunic{60, 110, 200};
const Rgb kBoots{110, 70, 40};
const Rgb kWhite{255, 255, 255};

// Shades a round part lit from the top left: l in about 0.6 .. 1.3.
double RoundLight(double x, double y, double cx, double cy, double r) {
  double dx = (x - cx) / r, dy = (y - cy) / r;
  return 1.15 - 0.45 * (dx * 0.6 + dy * 0.8) - 0.25 * (dx * dx + dy * dy);
}

void Ellipse(Canvas& c, double cx, double cy, double rx, double ry, Rgb col) {
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) {
      double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) c.Set(x, y, Shade(col, RoundLight(x + 0.5, y + 0.5, cx, cy, std::max(rx, ry))));
    }
}

// facing: 0 down, 1 up, 2 right, 3 left; step -1, 0, 1.
Canvas Character(int facing, int step) {
  Canvas c(32, 32);
  const bool side = facing >= 2;
  const int flip = facing == 3 ? -1 : 1;
  auto X = [&](double x) { return flip > 0 ? x : 31.0 - x; };
  // Feet.
  if (side) {
    Ellipse(c, X(14 + 3 * step), 28.5, 3.2, 2.2, kBoots);
    Ellipse(c, X(18 - 3 * step), 28.5, 3.2, 2.2, Shade(kBoots, 0.8));
  } else {
    Ellipse(c, 12.5, 28.5 - (step > 0 ? 1 : 0), 3.0, 2.3, kBoots);
    Ellipse(c, 19.5, 28.5 - (step < 0 ? 1 : 0), 3.0, 2.3, kBoots);
  }
  // Body.
  Ellipse(c, 16, 22.5, 7.0, 5.5, kTunic);
  for (int x = 9; x < 24; ++x)
    if (c.Opaque(x, 24)) c.Set(x, 24, Shade(Rgb{230, 190, 60}, x < 16 ? 1.1 : 0.85));  // belt
  // Arms swing opposite to the legs.
  if (side) {
    Ellipse(c, X(16 - 3 * step), 22.5, 2.4, 3.0, Shade(kTunic, 0.85));
    Ellipse(c, X(16 - 3 * step), 25.5, 1.8, 1.6, kSkin);
  } else {
    Ellipse(c, 9.0, 22.0 + step, 2.2, 3.0, Shade(kTunic, 0.9));
    Ellipse(c, 23.0, 22.0 - step, 2.2, 3.0, Shade(kTunic, 0.8));
    Ellipse(c, 9.0, 25.0 + step, 1.8, 1.6, kSkin);
    Ellipse(c, 23.0, 25.0 - step, 1.8, 1.6, kSkin);
  }
  // Head.
  double bob = step == 0 ? 0 : 1;
  Ellipse(c, 16, 11.5 + bob, 8.5, 8.0, facing == 1 ? kHair : kSkin);
  // Cap with a brim toward the facing.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      double dx = (x + 0.5 - 16) / 8.8, dy = (y + 0.5 - (10.5 + bob)) / 8.4;
      if (dx * dx + dy * dy <= 1.0 && y + 0.5 < 9 + bob)
        c.Set(x, y, Shade(kCap, RoundLight(x + 0.5, y + 0.5, 16, 6 + bob, 9)));
    }
  int brimY = static_cast<int>(9 + bob);
  if (facing == 0) {
    for (int x = 9; x < 23; ++x) c.Set(x, brimY, Shade(kCap, 0.7));
  } else if (side) {
    for (int x = 14; x < 26; ++x) c.Set(static_cast<int>(X(x)), brimY, Shade(kCap, 0.7));
    for (int x = 21; x < 27; ++x) c.Set(static_cast<int>(X(x)), brimY - 1, Shade(kCap, 0.9));
  }
  c.Set(13, static_cast<int>(3 + bob), Shade(kCap, 1.6));
  c.Set(14, static_cast<int>(3 + bob), Shade(kCap, 1.4));
  // Face.
  int ey = static_cast<int>(12 + bob);
  if (facing == 0) {
    for (int e = 0; e < 2; ++e) {
      int ex = e ? 18 : 12;
      c.FillRect(ex, ey, 2, 3, kOutline);
      c.Set(ex, ey, kWhite);
    }
    c.Set(9, ey + 3, Rgb{250, 150, 140});
    c.Set(22, ey + 3, Rgb{250, 150, 140});
    c.Set(15, ey + 4, Shade(kSkin, 0.6));
    c.Set(16, ey + 4, Shade(kSkin, 0.6));
  } else if (side) {
    int ex = static_cast<int>(X(19));
    c.FillRect(flip > 0 ? ex : ex - 1, ey, 2, 3, kOutline);
    c.Set(flip > 0 ? ex + 1 : ex - 1, ey, kWhite);
    c.Set(static_cast<int>(X(23)), ey + 3, Rgb{250, 150, 140});
    // Hair at the back of the head.
    for (int y = ey - 2; y < ey + 5; ++y)
      for (int k = 0; k < 3; ++k) {
        int x = static_cast<int>(X(8 + k));
        if (c.Opaque(x, y)) c.Set(x, y, Shade(kHair, 1.0 - 0.1 * k));
      }
  } else {
    // From behind: hair whorl.
    c.Set(15, ey + 1, Shade(kHair, 1.4));
    c.Set(16, ey + 2, Shade(kHair, 1.3));
    c.Set(17, ey + 1, Shade(kHair, 0.7));
  }
  c.Outline(kOutline);
  // A dithered shadow at the feet (every other pixel: reads as half-dark).
  for (int y = 29; y < 32; ++y)
    for (int x = 7; x < 25; ++x) {
      double dx = (x + 0.5 - 16) / 9, dy = (y + 0.5 - 30) / 2;
      if (dx * dx + dy * dy <= 1.0 && !c.Opaque(x, y) && ((x + y) & 1) == 0) c.Set(x, y, Rgb{20, 20, 30});
    }
  return c;
}

// A 16 x 16 frame piece of a window. col, row 0..2 give its place in the 3 x 3
// grid; style 0 is a stone frame, style 1 the blue frame of the menus.
Canvas FramePiece(int style, int col, int row) {
  Canvas p(16, 16);
  Rgb inside = style ? Rgb{10, 16, 52} : Rgb{60, 48, 36};
  Rgb inside2 = style ? Rgb{20, 34, 92} : Rgb{84, 68, 50};
  Rgb rim = style ? Rgb{200, 210, 240} : Rgb{200, 170, 110};
  Rgb gold = style ? Rgb{230, 190, 80} : Rgb{120, 90, 50};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Interior: a soft dithered vertical ramp repeated per piece row.
      int gy = row * 16 + y;
      double t = (gy % 48) / 48.0;
      Rgb s = Mix(inside2, inside, t);
      if (Bayer(x, y) < 0.18) s = Shade(s, 1.1);
      p.Set(x, y, s);
    }
  // Border on the outer sides of the grid: dark edge, light rim, gold line.
  auto edgeDist = [&](int x, int y) {
    int d = 99;
    if (col == 0) d = std::min(d, x);
    if (col == 2) d = std::min(d, 15 - x);
    if (row == 0) d = std::min(d, y);
    if (row == 2) d = std::min(d, 15 - y);
    return d;
  };
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      int d = edgeDist(x, y);
      if (d == 0)
        p.Set(x, y, Rgb{16, 16, 32});
      else if (d == 1)
        p.Set(x, y, rim);
      else if (d == 2)
        p.Set(x, y, Shade(rim, 0.75));
      else if (d == 4)
        p.Set(x, y, gold);
      else if (d == 5)
        p.Set(x, y, Shade(gold, 0.55));
    }
  // Rounded outer corners: the key colour (black) is see-through.
  auto corner = [&](int cx, int cy, int sx, int sy) {
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 3 - k; ++j) p.Clear(cx + sx * j, cy + sy * k);
    p.Set(cx + sx * 1, cy + sy * 1, Rgb{16, 16, 32});
    p.Set(cx + sx * 3, cy, Rgb{16, 16, 32});
    p.Set(cx, cy + sy * 3, Rgb{16, 16, 32});
    p.Set(cx + sx * 2, cy + sy * 1, rim);
    p.Set(cx + sx * 1, cy + sy * 2, rim);
  };
  if (col == 0 && row == 0) corner(0, 0, 1, 1);
  if (col == 2 && row == 0) corner(15, 0, -1, 1);
  if (col == 0 && row == 2) corner(0, 15, 1, -1);
  if (col == 2 && row == 2) corner(15, 15, -1, -1);
  // Corner jewels.
  if ((col != 1) && (row != 1)) {
    int jx = col == 0 ? 4 : 11, jy = row == 0 ? 4 : 11;
    p.FillRect(jx - 1, jy - 1, 3, 3, style ? Rgb{220, 60, 80} : Rgb{60, 160, 90});
    p.Set(jx - 1, jy - 1, kWhite);
  }
  return p;
}

// The menu cursor, cell f of 4: a gem-tipped pointer that swells and glows.
Canvas Cursor(int f) {
  Canvas c(12, 16);
  double grow = f * 0.5;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 12; ++x) {
      double cy = 7.5;
      double half = (x + 0.5) * (5.5 + grow) / 11.0;  // widening toward the right? pointing right
      (void)half;
      double dy = std::fabs(y + 0.5 - cy);
      // A right-pointing triangle from x 1 to 10.
      double w = (10.5 + f * 0.3 - (x + 0.5)) * 0.7;
      if (x >= 1 && dy <= w && x <= 10) {
        Rgb base = Mix(Rgb{250, 200, 60}, Rgb{255, 250, 200}, f / 3.0);
        c.Set(x, y, Shade(base, y < cy ? 1.15 : 0.75));
      }
    }
  c.Outline(Rgb{60, 20, 10});
  c.Set(3, 6, kWhite);
  if (f >= 2) c.Set(4, 6, kWhite);
  return c;
}

Canvas PanelBackground(const PixelFont& font) {
  Canvas p(144, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 144; ++x) {
      double n = Noise(x / 2, y / 2, 77);
      Rgb s = Mix(Rgb{30, 34, 60}, Rgb{44, 50, 86}, n * 0.5 + 0.25 * std::sin(y / 40.0));
      p.Set(x, y, s);
    }
  // Left rail: a raised bar along the view's edge.
  for (int y = 0; y < 480; ++y) {
    p.Set(0, y, Rgb{10, 10, 20});
    p.Set(1, y, Rgb{150, 160, 200});
    p.Set(2, y, Rgb{100, 110, 150});
    p.Set(3, y, Rgb{60, 66, 100});
    p.Set(4, y, Rgb{20, 22, 40});
  }
  // Frames around the mini-map and the text area.
  auto frame = [&](int x, int y, int w, int h) {
    p.FrameRect(x - 2, y - 2, w + 4, h + 4, Rgb{10, 10, 20});
    p.FrameRect(x - 1, y - 1, w + 2, h + 2, Rgb{200, 180, 100});
    p.FillRect(x, y, w, h, Rgb{8, 8, 16});
  };
  frame(4, 0, 140, 142);
  frame(8, 196, 132, 188);
  // Name plate between them.
  Canvas mask = font.Mask("Vatterbine", 1);
  Canvas name = StyleLettering(mask, Rgb{255, 240, 160}, Rgb{220, 140, 40}, Rgb{40, 20, 10}, 1, 1);
  p.Paste(name, (144 - name.Width()) / 2 + 2, 160);
  // Ornament below the texts.
  for (int k = 0; k < 5; ++k) {
    double cx = 22 + k * 25, cy = 430;
    for (int y = 410; y < 450; ++y)
      for (int x = static_cast<int>(cx) - 10; x < static_cast<int>(cx) + 10; ++x) {
        double d = std::fabs(x + 0.5 - cx) + std::fabs(y + 0.5 - cy);
        if (d < 8)
          p.Set(x, y, Shade(Rgb{90, 120, 200}, 1.3 - d / 10.0));
        else if (d < 9)
          p.Set(x, y, Rgb{20, 24, 50});
      }
  }
  return p;
}

}  // namespace

Canvas DrawCharacterSheet() {
  Canvas sheet(640, 480);
  static const int steps[3] = {-1, 1, 0};  // x 0, 32, 64
  for (int facing = 0; facing < 4; ++facing)
    for (int f = 0; f < 3; ++f) sheet.Put(Character(facing, steps[f]), 32 * f, 32 * facing);
  return sheet;
}

Canvas DrawTalkSheet(const PixelFont& font) {
  Canvas sheet(640, 480);
  for (int style = 0; style < 2; ++style)
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) sheet.Put(FramePiece(style, col, row), col * 16, style * 48 + row * 16);
  for (int f = 0; f < 4; ++f) sheet.Put(Cursor(f), 48, 16 * f);
  sheet.Put(PanelBackground(font), 496, 0);
  return sheet;
}
