// One ".af3" block straight into the block decoder, with the output buffer
// exactly as large as the capacity so that any overrun is caught.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "packed/packed_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > static_cast<size_t>(kHuffmanMaxBlockLength) + 16) return 0;
  std::vector<uint8_t> block(data, data + size);  // exactly sized: reads past it are caught
  std::vector<uint8_t> out(kHuffmanBlockCapacity);
  int32_t n = DecodeHuffmanBlock(out.data(), kHuffmanBlockCapacity, block.data(), static_cast<int32_t>(block.size()));
  if (n < -1 || n > kHuffmanBlockCapacity) std::abort();
  return 0;
}
