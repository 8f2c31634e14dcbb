#include "icon_art.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace {

// The hero's colours, as on his sprite sheet.
const Rgb kOutline{28, 20, 36};
const Rgb kSkin{248, 200, 160};
const Rgb kHair{120, 60, 30};
const Rgb kCap{220, 60, 50};
const Rgb kTunic{60, 110, 200};
const Rgb kWhite{255, 255, 255};
const Rgb kBlush{250, 150, 140};

// The parts, back to front; a part is drawn over the ones before it.
enum Part : uint8_t { kNothing, kBody, kFace, kHairPart, kCapPart, kBrim };

struct Ellipse {
  double cx, cy, rx, ry;
  bool Holds(double u, double v) const {
    const double dx = (u - cx) / rx, dy = (v - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
  }
};

// The figure in a unit square (u right, v down), symmetric about u = 0.5 so
// that every size comes out symmetric.
const Ellipse kBodyShape{0.5, 1.06, 0.40, 0.28};
const Ellipse kFaceShape{0.5, 0.535, 0.335, 0.295};
const Ellipse kCapShape{0.5, 0.425, 0.37, 0.35};
const Ellipse kBrimShape{0.5, 0.425, 0.42, 0.055};
constexpr double kBrimTop = 0.425;  // the dome is the part of its ellipse above this

Part PartAt(double u, double v) {
  if (kBrimShape.Holds(u, v)) return kBrim;
  if (kCapShape.Holds(u, v) && v < kBrimTop) return kCapPart;
  if (kFaceShape.Holds(u, v)) {
    // Hair shows under the cap at both sides of the face.
    if (std::abs(u - 0.5) > 0.245 && v < 0.62) return kHairPart;
    return kFace;
  }
  if (kBodyShape.Holds(u, v) && v < 1.0) return kBody;
  return kNothing;
}

Rgb PartColour(Part p) {
  switch (p) {
    case kBody: return kTunic;
    case kFace: return kSkin;
    case kHairPart: return kHair;
    case kCapPart: return kCap;
    case kBrim: return Shade(kCap, 0.72);
    default: return Rgb{};
  }
}

// Light from the top left on a round part: about 0.6 (far side) to 1.3.
double Light(double u, double v, const Ellipse& e) {
  const double dx = (u - e.cx) / e.rx, dy = (v - e.cy) / e.ry;
  return 1.12 - 0.42 * (dx * 0.65 + dy * 0.75) - 0.2 * (dx * dx + dy * dy);
}

const Ellipse& ShapeOf(Part p) {
  switch (p) {
    case kBody: return kBodyShape;
    case kCapPart: return kCapShape;
    case kBrim: return kBrimShape;
    default: return kFaceShape;
  }
}

// Three tones a part, as a small palette would give; from 48 pixels up the
// bands of the cap and the tunic are dithered into each other (skin and hair
// stay smooth: dithered they look unshaven and matted).
Rgb Toned(Part p, double light, int x, int y, int size) {
  const Rgb base = PartColour(p);
  const bool skin = p == kFace;
  const double jitter = size >= 48 && !skin && p != kHairPart ? (Bayer(x, y) - 0.5) * 0.14 : 0.0;
  const double l = light + jitter + (skin ? 0.1 : 0.0);
  if (l < 0.86) return Shade(base, 0.74);
  if (l > 1.14) return Shade(base, 1.2);
  return base;
}

int Round(double v) { return static_cast<int>(std::lround(v)); }

// A block of w x h pixels whose left edge is at u (a fraction of the size),
// and its mirror image on the right half.
void MirroredBlock(Canvas& c, int size, double u, double v, int w, int h, Rgb col) {
  const int x = Round(u * size - w / 2.0), y = Round(v * size - h / 2.0);
  c.FillRect(x, y, w, h, col);
  c.FillRect(size - x - w, y, w, h, col);
}

}  // namespace

Canvas DrawIcon(int size) {
  Canvas c(size, size);
  const int outline = std::max(1, size / 40);  // 1 up to 64 pixels, then thicker
  std::vector<Part> parts(static_cast<size_t>(size) * size, kNothing);
  auto at = [&](int x, int y) -> Part {
    if (x < 0 || y < 0 || x >= size || y >= size) return kNothing;
    return parts[static_cast<size_t>(y) * size + x];
  };
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double u = (x + 0.5) / size, v = (y + 0.5) / size;
      const Part p = PartAt(u, v);
      parts[static_cast<size_t>(y) * size + x] = p;
      if (p != kNothing) c.Set(x, y, Toned(p, Light(u, v, ShapeOf(p)), x, y, size));
    }
  // Where a part lies behind a nearer one it is shaded: under the brim, under
  // the chin, above the brim on the dome.
  const int crease = std::max(1, outline / 2);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const Part p = at(x, y);
      if (p == kNothing) continue;
      bool behind = false;
      for (int d = 1; d <= crease && !behind; ++d) {
        const Part n[4] = {at(x - d, y), at(x + d, y), at(x, y - d), at(x, y + d)};
        for (Part q : n) {
          const bool chin = p == kBody && (q == kFace || q == kHairPart);
          const bool brim = (p == kFace || p == kHairPart) && q == kBrim;
          const bool dome = p == kCapPart && q == kBrim && size >= 32;
          behind = behind || chin || brim || dome;
        }
      }
      if (behind) c.Set(x, y, Shade(PartColour(p), 0.5));
    }

  // Eyes: dark, with a glint at the top left once they are wide enough.
  const int eyeW = std::max(1, Round(size * 0.085));
  const int eyeH = std::max(2, Round(size * 0.125));
  const double eyeV = 0.565;
  MirroredBlock(c, size, 0.39, eyeV, eyeW, eyeH, kOutline);
  if (eyeW >= 2) {
    const int g = std::max(1, eyeW / 3);
    const int ex = Round(0.39 * size - eyeW / 2.0), ey = Round(eyeV * size - eyeH / 2.0);
    c.FillRect(ex, ey, g, g, kWhite);
    c.FillRect(size - ex - eyeW, ey, g, g, kWhite);
  }
  // Cheeks and mouth.
  MirroredBlock(c, size, 0.265, 0.665, std::max(1, Round(size * 0.075)), std::max(1, Round(size * 0.035)), kBlush);
  const int mouthW = std::max(2, Round(size * 0.08)) & ~1;  // even, so it sits in the middle
  const int mouthH = std::max(1, Round(size * 0.025));
  c.FillRect((size - mouthW) / 2, Round(0.725 * size), mouthW, mouthH, Shade(kSkin, 0.6));
  // The shine on the cap.
  const int shine = std::max(1, Round(size * 0.06));
  c.FillRect(Round(0.33 * size), Round(0.17 * size), shine, shine, Shade(kCap, 1.7));
  if (size >= 24) c.FillRect(Round(0.33 * size) + shine, Round(0.17 * size), shine, shine, Shade(kCap, 1.4));

  for (int i = 0; i < outline; ++i) c.Outline(kOutline);
  return c;
}

int BuildIcons(const std::string& out, const std::string& appId, std::string& error) {
  for (int size : kIconSizes) {
    const std::string dir = out + "/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const Canvas icon = DrawIcon(size);
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
        const Rgb c = icon.Get(x, y);
        const bool opaque = icon.Opaque(x, y);
        p[0] = opaque ? c.r : 0;
        p[1] = opaque ? c.g : 0;
        p[2] = opaque ? c.b : 0;
        p[3] = opaque ? 255 : 0;
      }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    const std::string path = dir + "/" + appId + ".png";
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) {
      error = "cannot write " + path;
      return 0;
    }
  }
  return 1;
}
