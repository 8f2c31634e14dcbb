// The bitmap reader over any bytes, into surfaces of both pixel layouts and
// with the source rectangle the input chooses: a broken or unsupported file is
// refused and leaves the surface as it was, never a read outside the bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/surface_loader.h"
#include "platform/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const PixelLayout layout = data[0] & 1 ? kLayout565 : kLayout555;
  const int32_t srcX = data[1] % 80, srcY = data[2] % 80;
  const int32_t width = data[3] % 2 ? 0 : data[3], height = data[3] % 2 ? 0 : data[4];
  data += 5;
  size -= 5;
  static Surface surface565(96, 64, kLayout565), surface555(96, 64, kLayout555);
  Surface& surface = layout == kLayout565 ? surface565 : surface555;
  surface.Fill(0x1234);
  const std::vector<uint16_t> before(surface.Pixels(), surface.Pixels() + surface.Pitch() / 2 * surface.Height());
  SurfaceLoader loader;
  if (!loader.ConvertBitmap(surface, data, size, srcX, srcY, width, height)) {
    if (std::memcmp(before.data(), surface.Pixels(), before.size() * 2) != 0) std::abort();
  }
  return 0;
}
