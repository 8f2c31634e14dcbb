// The reader of compiled text catalogues over any bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "text/text_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::pair<std::string, std::string>> entries;
  const bool ok = ReadCatalogueImage(data, size, &entries);
  // A refused image leaves nothing; every text read lies inside the input
  // (texts may share bytes, so only each one alone is bounded), and there are
  // never more texts than their tables can hold.
  if (!ok && !entries.empty()) std::abort();
  if (entries.size() > size / 16) std::abort();
  for (const auto& e : entries)
    if (e.first.size() >= size || e.second.size() >= size) std::abort();
  return 0;
}
