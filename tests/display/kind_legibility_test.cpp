// Every kind of ground and object told apart by every player: the tile guide
// of each tile set of the data set, in both palettes, where every kind is
// drawn as a stage draws it, seen with protanopia, deuteranopia and tritanopia (the Machado, Oliveira
// and Fernandes matrices at full severity, in linear light) and in
// greyscale. Two kinds that play differently are too close when, at the same
// step of their animations, the mean CIEDE2000 difference of their pictures
// is under kMeanLimit and fewer than kShareLimit of their pixels differ by
// more than kPixelLimit: then neither their colours as a whole nor a shape
// drawn on them tells them apart. The closest pair of every tile set and
// condition is printed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "display/stage_view.h"
#include "display/surface_loader.h"
#include "display/text_renderer.h"
#include "game/stage_file.h"
#include "menus/tile_guide.h"
#include "platform/harness.h"
#include "play/tile_codes.h"
#include "play/tile_kinds.h"
#include "stage_view_fixture.h"

namespace {

constexpr double kMeanLimit = 8.0;
constexpr double kPixelLimit = 20.0;
constexpr double kShareLimit = 0.10;
// Steps of the tile animation compared: every frame of the eight-step
// animations (ice has three, and takes step mod 3).
constexpr int32_t kPhases = 8;
constexpr int32_t kCell = 32 * 32;

struct Lab {
  double l = 0, a = 0, b = 0;
};

double ToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

Lab LabOfLinear(double r, double g, double b) {
  r = std::clamp(r, 0.0, 1.0);
  g = std::clamp(g, 0.0, 1.0);
  b = std::clamp(b, 0.0, 1.0);
  // sRGB primaries, D65 white.
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
  const double fx = f(x), fy = f(y), fz = f(z);
  return Lab{116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double DeltaE2000(const Lab& p, const Lab& q) {
  constexpr double kPi = 3.14159265358979323846;
  const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b);
  const double cm = (c1 + c2) / 2;
  const double cm7 = std::pow(cm, 7);
  const double g = 0.5 * (1 - std::sqrt(cm7 / (cm7 + 6103515625.0)));  // 25^7
  const double a1 = p.a * (1 + g), a2 = q.a * (1 + g);
  const double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
  auto hue = [&](double b, double a) {
    if (a == 0 && b == 0) return 0.0;
    const double h = std::atan2(b, a) * 180 / kPi;
    return h < 0 ? h + 360 : h;
  };
  const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
  const double dl = q.l - p.l, dc = c2p - c1p;
  double dh = 0;
  if (c1p * c2p != 0) {
    dh = h2 - h1;
    if (dh > 180) dh -= 360;
    if (dh < -180) dh += 360;
  }
  const double dhBig = 2 * std::sqrt(c1p * c2p) * std::sin(dh * kPi / 360);
  const double lm = (p.l + q.l) / 2, cmp = (c1p + c2p) / 2;
  double hm = h1 + h2;
  if (c1p * c2p != 0) {
    if (std::fabs(h1 - h2) <= 180)
      hm /= 2;
    else
      hm = (h1 + h2 < 360) ? (hm + 360) / 2 : (hm - 360) / 2;
  }
  const double t = 1 - 0.17 * std::cos((hm - 30) * kPi / 180) + 0.24 * std::cos(2 * hm * kPi / 180) +
                   0.32 * std::cos((3 * hm + 6) * kPi / 180) - 0.20 * std::cos((4 * hm - 63) * kPi / 180);
  const double dtheta = 30 * std::exp(-((hm - 275) / 25) * ((hm - 275) / 25));
  const double cmp7 = std::pow(cmp, 7);
  const double rc = 2 * std::sqrt(cmp7 / (cmp7 + 6103515625.0));
  const double sl = 1 + 0.015 * (lm - 50) * (lm - 50) / std::sqrt(20 + (lm - 50) * (lm - 50));
  const double sc = 1 + 0.045 * cmp, sh = 1 + 0.015 * cmp * t;
  const double rt = -std::sin(2 * dtheta * kPi / 180) * rc;
  const double tl = dl / sl, tc = dc / sc, th = dhBig / sh;
  return std::sqrt(tl * tl + tc * tc + th * th + rt * tc * th);
}

struct Condition {
  const char* name;
  double m[3][3];
  bool grey;
};

const Condition kConditions[] = {
    {"normal vision", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, false},
    {"protanopia",
     {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}},
     false},
    {"deuteranopia",
     {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}},
     false},
    {"tritanopia",
     {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}},
     false},
    {"greyscale", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, true},
};

// A 5-6-5 pixel as the condition sees it.
Lab Seen(uint16_t pixel, const Condition& c) {
  const double r = ToLinear(((pixel >> 11) & 0x1F) / 31.0);
  const double g = ToLinear(((pixel >> 5) & 0x3F) / 63.0);
  const double b = ToLinear((pixel & 0x1F) / 31.0);
  if (c.grey) {
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    return LabOfLinear(y, y, y);
  }
  return LabOfLinear(c.m[0][0] * r + c.m[0][1] * g + c.m[0][2] * b, c.m[1][0] * r + c.m[1][1] * g + c.m[1][2] * b,
                     c.m[2][0] * r + c.m[2][1] * g + c.m[2][2] * b);
}

struct Closeness {
  double mean = 0;   // mean CIEDE2000 difference over the cell
  double share = 0;  // share of its pixels that differ by more than kPixelLimit
  // 1 or more passes: how far the pair is from the nearer of the two limits.
  double Score() const { return std::max(mean / kMeanLimit, share / kShareLimit); }
};

// How one condition sees the 5-6-5 colours, and the differences between two
// of them, each worked out once: the same pairs of colours come back cell
// after cell.
class Sight {
 public:
  explicit Sight(const Condition& condition) : condition_(condition), lab_(65536), known_(65536, 0) {}

  double Difference(uint16_t p, uint16_t q) {
    if (p > q) std::swap(p, q);
    const uint32_t key = (static_cast<uint32_t>(p) << 16) | q;
    auto found = differences_.find(key);
    if (found != differences_.end()) return found->second;
    const double d = DeltaE2000(LabOf(p), LabOf(q));
    differences_.emplace(key, static_cast<float>(d));
    return d;
  }

 private:
  const Lab& LabOf(uint16_t p) {
    if (!known_[p]) {
      lab_[p] = Seen(p, condition_);
      known_[p] = 1;
    }
    return lab_[p];
  }
  const Condition& condition_;
  std::vector<Lab> lab_;
  std::vector<uint8_t> known_;
  std::unordered_map<uint32_t, float> differences_;
};

Closeness Compare(const uint16_t* p, const uint16_t* q, Sight& sight) {
  double sum = 0;
  int32_t over = 0;
  for (int32_t i = 0; i < kCell; ++i) {
    if (p[i] == q[i]) continue;
    const double d = sight.Difference(p[i], q[i]);
    sum += d;
    over += d > kPixelLimit;
  }
  return Closeness{sum / kCell, static_cast<double>(over) / kCell};
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The plain picture of a tile set in a palette, as the data build left it.
std::string SheetPath(int32_t tileSet, int32_t palette) {
  std::string name = TileSetFileName(tileSet, palette);
  name.resize(name.size() - 3);  // the packed ".af" off
  return std::string(VATT_BINARY_DIR) + "/data-work/plain/" + name;
}

// The guide of the loaded sheet at every step, page by page, as the player
// sees it: pixels[kind][phase] holds the kind's 32 x 32 picture, row by row,
// cut from the page at the place the guide gives it. The first step's pages
// are kept as PNG files in the build folder, for looking at.
std::vector<std::vector<std::vector<uint16_t>>> DrawGuide(int32_t tileSet, int32_t palette) {
  std::vector<std::vector<std::vector<uint16_t>>> pixels(kTileKindCount);
  Surface& screen = gDisplayDevice.backBuffer;
  const auto pages = LayOutGuide();
  for (int32_t page = 0; page < static_cast<int32_t>(pages.size()); ++page)
    for (int32_t phase = 0; phase < kPhases; ++phase) {
      screen.Fill(0x4208);
      DrawGuidePage(screen, page, tileSet, phase, false);
      for (const GuideEntry& e : pages[page]) {
        std::vector<uint16_t> cell(kCell);
        for (int32_t y = 0; y < 32; ++y)
          for (int32_t x = 0; x < 32; ++x) cell[y * 32 + x] = screen.Row(e.y + y)[e.x + x];
        pixels[e.kind].push_back(cell);
      }
      if (phase == 0) {
        const auto rgb = drawtest::ToRgb(screen);
        WritePng(std::string(VATT_BINARY_DIR) + "/guide-" + std::to_string(tileSet) + "-" + std::to_string(palette) +
                     "-" + std::to_string(page + 1) + ".png",
                 rgb.data(), 640, 480);
      }
    }
  return pixels;
}

bool Animates(const TileKind& kind) { return kind.frames > 1 || kind.ground == kGroundFilledPit; }

TEST(KindLegibility, EveryPairThatPlaysDifferentlyIsToldApartInEverySight) {
  if (!Exists(SheetPath(0, 0))) GTEST_SKIP() << "the data set is not built";
  drawtest::MakeDisplaySurfaces();
  ASSERT_EQ(OpenGameFont(), 1);
  int32_t sheets = 0;
  for (int32_t palette = 0; palette < 2; ++palette)
    for (int32_t tileSet = 0; Exists(SheetPath(tileSet, 0)); ++tileSet) {
      const std::string path = SheetPath(tileSet, palette);
      ASSERT_TRUE(Exists(path)) << path << ": every tile set has a picture in each palette";
      const std::vector<uint8_t> file = ReadAll(path);
      SurfaceLoader loader;
      ASSERT_EQ(loader.ConvertBitmap(gDisplayDevice.pictureSheet, file.data(), file.size(), 0, 0, 0, 0), 1) << path;
      gDisplayDevice.pictureSheet.SetColorKey(static_cast<uint16_t>(loader.cornerColour));
      ++sheets;
      const auto pixels = DrawGuide(tileSet, palette);
      for (const Condition& condition : kConditions) {
        Sight sight(condition);
        double closest = 1e9;
        std::string closestText;
        int32_t tooClose = 0;
        for (int32_t a = 0; a < kTileKindCount; ++a)
          for (int32_t b = a + 1; b < kTileKindCount; ++b) {
            if (kTileKinds[a].playsAs == kTileKinds[b].playsAs) continue;
            // The step of their animations at which the two look most alike.
            const int32_t phases = Animates(kTileKinds[a]) || Animates(kTileKinds[b]) ? kPhases : 1;
            Closeness worst{1e9, 1e9};
            int32_t worstPhase = 0;
            for (int32_t phase = 0; phase < phases; ++phase) {
              const Closeness c = Compare(pixels[a][phase].data(), pixels[b][phase].data(), sight);
              if (c.Score() < worst.Score()) {
                worst = c;
                worstPhase = phase;
              }
            }
            char text[160];
            std::snprintf(text, sizeof text, "%s / %s (step %d): mean %.1f, %.1f %% of pixels over %.0f",
                          kTileKinds[a].name, kTileKinds[b].name, worstPhase, worst.mean, 100 * worst.share,
                          kPixelLimit);
            if (worst.Score() < 1.0) {
              ++tooClose;
              ADD_FAILURE() << "tile set " << tileSet << ", palette " << palette << ", " << condition.name
                            << ": too close: " << text;
            }
            if (worst.Score() < closest) {
              closest = worst.Score();
              closestText = text;
            }
          }
        std::printf("tile set %d, palette %d, %-13s closest: %s%s\n", tileSet, palette, condition.name,
                    closestText.c_str(),
                    tooClose > 0 ? (" (" + std::to_string(tooClose) + " pairs too close)").c_str() : "");
      }
    }
  EXPECT_GE(sheets, 6);
}

}  // namespace
