// Any bytes, encoded with each encoding, decode to exactly themselves.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "packed/packed_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> plain(data, data + size);
  // Long inputs made of few bytes reach the block and chunk boundaries.
  if (size >= 2 && data[0] == 0xFF) {
    size_t times = 1 + data[1] * 8;
    std::vector<uint8_t> longer;
    for (size_t i = 0; i < times && longer.size() < 70000; ++i) longer.insert(longer.end(), data + 2, data + size);
    plain.swap(longer);
  }
  for (int32_t encoding : {kPackedRun, kPackedRepeat, kPackedHuffman}) {
    std::vector<uint8_t> packed, back;
    if (!EncodePacked(plain, encoding, &packed)) std::abort();
    if (!DecodePacked(packed, encoding, &back) || back != plain) std::abort();
  }
  return 0;
}
