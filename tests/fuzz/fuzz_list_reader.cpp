// The archive's list reader over any bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "packed/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::FILE* list = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!list) return 0;
  ArchiveRecord record;
  for (;;) {
    int32_t r = ReadListRecord(list, &record);
    if (r == kListRecord && record.name.size() > kArchiveMaxName) std::abort();
    if (r == kListEnd || r == kListTruncated) break;
  }
  std::fclose(list);
  return 0;
}
