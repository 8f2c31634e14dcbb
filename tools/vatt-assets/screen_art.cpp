/*
 * Paints the 640 x 480 title, logo and ending screens from formulas, noise and pixel-font
 * lettering. Each Draw function starts a fresh canvas and works from back to front, since later
 * layers overwrite earlier ones: hills fill down to the bottom edge, so nearer ridges, the floor
 * and the figures have to follow. The helpers paint into the canvas they are given, apart from
 * Sparkle, which returns its own cell. Lettering goes through PixelFont::Mask and StyleLettering
 * before it is placed, so the font must be loaded beforehand.
 */
#include "screen_art.h"

#include <cmath>

#include "sprite_art.h"

namespace {

// `cx` is the middle of the picture but `y` is its top edge, padding included.
void Centre(Canvas& dst, const Canvas& src, int cx, int y) { dst.Paste(src, cx - src.Width() / 2, y); }

// A dithered sky with eight bands per colour pair.
void Sky(Canvas& c, int y0, int y1, Rgb top, Rgb mid, Rgb bottom) {
  int half = (y0 + y1) / 2;
  c.Gradient(0, y0, c.Width(), half - y0, top, mid);
  c.Gradient(0, half, c.Width(), y1 - half, mid, bottom);
}

// A ridge of hills: height from a sum of sines, shaded by slope.
void Hills(Canvas& c, int base, double amp, double freq, double phase, Rgb col, int seed) {
  for (int x = 0; x < c.Width(); ++x) {
    double h = amp * (0.6 * std::sin(x * freq + phase) + 0.4 * std::sin(x * freq * 2.3 + phase * 1.7));
    int top = base - static_cast<int>(h);
    // The derivative of the height above; 0.92 is 0.4 * 2.3. Ground rising to the right gets
    // darker and falling ground lighter, as if lit from the right.
    double slope = amp * freq * (0.6 * std::cos(x * freq + phase) + 0.92 * std::cos(x * freq * 2.3 + phase * 1.7));
    for (int y = std::max(top, 0); y < c.Height(); ++y) {
      double l = 1.0 - 0.25 * slope + 0.15 * (y - top < 3 ? 1 : 0);
      Rgb s = Shade(col, l - (y - top) * 0.002);
      if (Noise(x, y, seed) > 0.93) s = Shade(s, 0.9);
      c.Set(x, y, s);
    }
  }
}

void Cloud(Canvas& c, double cx, double cy, double w) {
  // Five overlapping puffs: for w = 100 they sit at -44, -22, 0, 22 and 44 from the centre, the
  // middle one raised by 12 with radius 22, the others with radius 16.
  for (int k = 0; k < 5; ++k) {
    double ox = cx + (k - 2) * w * 0.22, oy = cy - (k == 2 ? w * 0.12 : (k % 2) * w * 0.06);
    double r = w * (k == 2 ? 0.22 : 0.16);
    for (int y = static_cast<int>(oy - r); y <= oy + r; ++y)
      for (int x = static_cast<int>(ox - r * 1.3); x <= ox + r * 1.3; ++x) {
        double dx = (x - ox) / (r * 1.3), dy = (y - oy) / r;
        if (dx * dx + dy * dy > 1) continue;
        double l = dy < -0.2 ? 1.0 : (dy < 0.4 ? 0.92 : 0.82);
        c.Set(x, y, Shade(Rgb{250, 244, 255}, l));
      }
  }
}

// A perspective floor of tiles toward the horizon.
void TileFloor(Canvas& c, int horizon, Rgb a, Rgb b) {
  for (int y = horizon; y < c.Height(); ++y) {
    // Depth shrinks with the distance below the horizon: 300 on the horizon row and about 14 on
    // row 479 when the horizon is 318. The 8 keeps the first row from dividing by zero.
    double z = 2400.0 / (y - horizon + 8);
    for (int x = 0; x < c.Width(); ++x) {
      double wx = (x - 320) * z / 300.0;
      // A plain cast would round toward zero and merge the tiles on either side of the centre
      // line, where wx changes sign, into one of double width.
      int tx = static_cast<int>(std::floor(wx / 6.0)), tz = static_cast<int>(std::floor(z / 6.0));
      Rgb s = ((tx + tz) & 1) ? a : b;
      double fog = std::min(1.0, (y - horizon) / 120.0);
      // Position within the tile, from 0 up to 1; the first 6 percent in each direction becomes
      // the dark joint.
      double fx = wx / 6.0 - tx, fz = z / 6.0 - tz;
      if (fx < 0.06 || fz < 0.06) s = Shade(s, 0.7);
      c.Set(x, y, Mix(Rgb{200, 190, 230}, s, fog * 0.8 + 0.2));
    }
  }
}

Canvas Sparkle(int size, int frame, Rgb col) {
  Canvas s(16, 16);
  // Lies between pixels 7 and 8, which makes the arms two pixels wide and the star symmetric.
  double c = 7.5;
  double arm = size * (frame ? 0.55 : 0.42);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      double dx = std::fabs(x - c), dy = std::fabs(y - c);
      bool cross = (dx < 0.8 && dy <= arm) || (dy < 0.8 && dx <= arm);
      bool diag = frame && std::fabs(dx - dy) < 0.6 && dx <= arm * 0.45;
      double d = std::sqrt(dx * dx + dy * dy);
      if (cross || diag)
        s.Set(x, y, Mix(Rgb{255, 255, 255}, col, std::min(1.0, d / (arm + 0.01))));
      else if (d < size * 0.18 + 1)
        s.Set(x, y, Rgb{255, 255, 255});
    }
  return s;
}

}  // namespace

Canvas DrawTitle(const PixelFont& font) {
  Canvas c(640, 480);
  Sky(c, 0, 300, Rgb{40, 60, 160}, Rgb{120, 150, 230}, Rgb{250, 200, 170});
  // Sun glow low on the horizon.
  for (int y = 200; y < 300; ++y)
    for (int x = 0; x < 640; ++x) {
      // The factor 1.6 flattens the glow: it reaches 90 pixels sideways but only about 56 up and
      // down.
      double d = std::hypot(x - 470.0, (y - 290.0) * 1.6);
      if (d < 90) c.Blend(x, y, Rgb{255, 240, 170}, (1 - d / 90) * (Bayer(x, y) < 0.8 ? 0.8 : 0.5));
    }
  Cloud(c, 90, 170, 120);
  Cloud(c, 560, 140, 100);
  Cloud(c, 330, 215, 70);
  // The far ridge dips no lower than row 298 (270 + 28), so it meets the sky, which ends at 300,
  // without a bare strip.
  Hills(c, 270, 28, 0.012, 0.5, Rgb{110, 120, 180}, 3);
  Hills(c, 300, 22, 0.02, 2.0, Rgb{70, 140, 90}, 4);
  TileFloor(c, 318, Rgb{120, 180, 90}, Rgb{96, 150, 70});
  // Blocks and the hero standing on the tiles at the sides of the menu.
  Canvas chars = DrawCharacterSheet();
  Canvas hero = chars.Crop(64, 0, 32, 32);
  // Scale the hero up 3x for the title.
  Canvas big(96, 96);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x)
      if (hero.Opaque(x / 3, y / 3)) big.Set(x, y, hero.Get(x / 3, y / 3));
  c.Paste(big, 480, 350);
  // Crates at the left.
  auto crate = [&](int x, int y, int s, Rgb face) {
    for (int j = 0; j < s; ++j)
      for (int i = 0; i < s; ++i) {
        double l = 1.2 - 0.4 * (i + j) / (2.0 * s);
        Rgb col = Shade(face, l);
        if (i < 3 || j < 3) col = Shade(face, 1.4);
        // Tested after the light edge, so the dark edge wins in the corners they share. The seams
        // below need s to be at least 4, or s / 4 would be zero.
        if (i >= s - 3 || j >= s - 3) col = Shade(face, 0.5);
        if ((j % (s / 4)) == 0 && i > 3 && i < s - 3) col = Shade(face, 0.7);
        c.Set(x + i, y + j, col);
      }
    c.FrameRect(x - 1, y - 1, s + 2, s + 2, Rgb{30, 20, 20});
  };
  crate(40, 370, 64, Rgb{200, 140, 70});
  crate(110, 400, 48, Rgb{90, 110, 200});
  // Its frame ends on row 368, directly above the large crate's frame at 369, so it rests on top.
  crate(70, 320, 48, Rgb{200, 140, 70});
  // The title lettering.
  Canvas t1 =
      StyleLettering(font.Mask("Vatterbine", 8, 0), Rgb{255, 250, 200}, Rgb{240, 120, 30}, Rgb{60, 20, 40}, 3, 5);
  Centre(c, t1, 320, 14);
  Canvas t2 =
      StyleLettering(font.Mask("Version 2", 4, 0), Rgb{230, 250, 255}, Rgb{90, 170, 255}, Rgb{20, 30, 80}, 2, 3);
  // The title's canvas reaches row 103 and this one starts at 100, but with 6 pixels of padding
  // these letters begin at row 106, clear of the title's.
  Centre(c, t2, 320, 100);
  Canvas t3 =
      StyleLettering(font.Mask("Tansywick 2026", 2, 0), Rgb{255, 255, 255}, Rgb{200, 200, 230}, Rgb{30, 30, 60}, 1, 1);
  c.Paste(t3, 630 - t3.Width(), 470 - t3.Height() + 4);
  return c;
}

Canvas DrawLogo(const PixelFont& font) {
  Canvas c(640, 480);  // transparent = black key
  // Sprite cells: layer 0 at x 0 (16 x 16), layer 1 at x 17 (15 x 14 inside a
  // one-pixel margin), layer 2 at x 34 (14 x 12 inside a two-pixel margin);
  // frames 0 and 1 one above the other.
  const Rgb colours[3] = {Rgb{255, 220, 120}, Rgb{150, 200, 255}, Rgb{200, 140, 255}};
  const int lefts[3] = {0, 17, 34}, margins[3] = {0, 1, 2}, sizes[3] = {14, 11, 8};
  for (int layer = 0; layer < 3; ++layer)
    for (int f = 0; f < 2; ++f) {
      Canvas s = Sparkle(sizes[layer], f, colours[layer]);
      // The margin is cut from the cell on all sides, so layer 2 can fill only x 36 to 47.
      int m = margins[layer];
      for (int y = m; y < 16 - m; ++y)
        for (int x = m; x < 16 - m; ++x)
          if (s.Opaque(x, y)) c.Set(lefts[layer] + x, 16 * f + y, s.Get(x, y));
    }
  // The maker's lettering, rows 100 to 239.
  Canvas name =
      StyleLettering(font.Mask("Tansywick", 10, 0), Rgb{255, 255, 255}, Rgb{120, 190, 255}, Rgb{20, 40, 110}, 3, 4);
  // The lettering is 90 rows plus 2 * 8 of padding, 106 in all, so y is 100 + 17 - 6 = 111. It
  // ends on row 216, above the rule at 232.
  int y = 100 + (140 - name.Height()) / 2 - 6;
  Centre(c, name, 320, y);
  // A thin sparkling rule under it.
  for (int x = 120; x < 520; ++x) {
    // Falls from 1 in the middle to 0 at the left end. It sets both the colour and the share of
    // pixels drawn, so the rule thins out toward its ends.
    double t = 1 - std::fabs(x - 320) / 200.0;
    if (Bayer(x, 232) < t) c.Set(x, 232, Mix(Rgb{60, 90, 200}, Rgb{255, 255, 255}, t));
  }
  return c;
}

Canvas DrawEndingBackground(const PixelFont&) {
  Canvas c(640, 480);
  Sky(c, 0, 480, Rgb{6, 8, 30}, Rgb{30, 30, 90}, Rgb{80, 50, 110});
  for (int i = 0; i < 260; ++i) {
    // The factor 380 aims the stars at the sky above the hills, whose far ridge rises to row 400
    // at most.
    int x = static_cast<int>(Noise(i, 1, 91) * 640), y = static_cast<int>(Noise(i, 2, 91) * 380);
    double b = Noise(i, 3, 91);
    Rgb s = Mix(Rgb{120, 120, 170}, Rgb{255, 255, 255}, b);
    c.Set(x, y, s);
    if (b > 0.85) {
      c.Set(x + 1, y, Shade(s, 0.6));
      c.Set(x - 1, y, Shade(s, 0.6));
      c.Set(x, y + 1, Shade(s, 0.6));
      c.Set(x, y - 1, Shade(s, 0.6));
    }
  }
  // A big moon.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      // Painted after the stars, so the disc covers those behind it.
      double dx = x - 520.0, dy = y - 90.0, d = std::hypot(dx, dy);
      if (d < 46) {
        // Inside the disc dx + dy runs from about -65 to 65, which takes the light from 1.26 at
        // the upper left to 0.84 at the lower right.
        double l = 1.05 - 0.3 * (dx + dy) / 92.0;
        Rgb s = Shade(Rgb{240, 230, 190}, l);
        // Dividing by 5 gives each 5 x 5 block one noise value, making blotches instead of single
        // specks.
        if (Noise(x / 5, y / 5, 92) > 0.8) s = Shade(s, 0.9);
        c.Set(x, y, s);
      } else if (d < 70) {
        c.Blend(x, y, Rgb{120, 120, 180}, (70 - d) / 24.0 * (Bayer(x, y) < 0.5 ? 0.35 : 0.2));
      }
    }
  Hills(c, 420, 20, 0.015, 1.0, Rgb{30, 36, 70}, 5);
  Hills(c, 450, 14, 0.03, 3.0, Rgb{20, 50, 40}, 6);
  // Window lights of a little house on the far hill.
  c.FillRect(120, 395, 24, 16, Rgb{40, 30, 40});
  c.FillRect(116, 389, 32, 6, Rgb{70, 30, 40});
  c.FillRect(126, 400, 5, 5, Rgb{255, 220, 120});
  c.FillRect(134, 400, 5, 5, Rgb{255, 220, 120});
  return c;
}

Canvas DrawEndingLettering(const PixelFont& font) {
  Canvas c(640, 480);
  Canvas big =
      StyleLettering(font.Mask("Congratulations!", 5, 0), Rgb{255, 250, 200}, Rgb{250, 140, 40}, Rgb{60, 20, 30}, 2, 3);
  Centre(c, big, 320, 8);
  Canvas sub = StyleLettering(font.Mask("Every stage is cleared", 3, 0), Rgb{255, 255, 255}, Rgb{150, 200, 255},
                              Rgb{20, 30, 80}, 1, 2);
  Centre(c, sub, 320, 70);
  // The plate in (0, 400)-(400, 480).
  for (int y = 404; y < 476; ++y)
    for (int x = 4; x < 396; ++x) {
      double t = (y - 404) / 72.0;
      c.Set(x, y, Mix(Rgb{40, 50, 120}, Rgb{20, 24, 60}, t));
    }
  c.FrameRect(4, 404, 392, 72, Rgb{230, 190, 80});
  c.FrameRect(6, 406, 388, 68, Rgb{120, 90, 40});
  Canvas name = StyleLettering(font.Mask("Vatterbine Version 2", 2, 0), Rgb{255, 250, 220}, Rgb{240, 170, 60},
                               Rgb{30, 20, 10}, 1, 1);
  // 200 is the middle of the plate. The two lines take rows 418 to 441 and 446 to 469, inside the
  // inner frame's 406 to 473.
  Centre(c, name, 200, 418);
  Canvas thanks = StyleLettering(font.Mask("Thank you for playing", 2, 0), Rgb{255, 255, 255}, Rgb{170, 210, 255},
                                 Rgb{10, 20, 50}, 1, 1);
  Centre(c, thanks, 200, 446);
  return c;
}
