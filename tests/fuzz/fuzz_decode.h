// Shared body of the decoder fuzz targets: the input is a packed file; it is
// decoded through the real streaming decoder into /dev/null.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "packed/packed_codec.h"

inline int FuzzDecode(int32_t encoding, const uint8_t* data, size_t size) {
  static std::unique_ptr<DecoderBuffers> buffers = std::make_unique<DecoderBuffers>();
  static std::FILE* sink = std::fopen("/dev/null", "wb");
  std::FILE* in = size > 0 ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : std::fopen("/dev/null", "rb");
  if (!in || !sink) return 0;
  DecodeStream(encoding, in, sink, buffers.get());
  std::fclose(in);
  return 0;
}
