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
  size_t bytes = 0;
  for (const auto& e : entries) bytes += e.first.size() + e.second.size();
  // Every text read lies inside the input.
  if ((!ok && !entries.empty()) || bytes > size) std::abort();
  return 0;
}
