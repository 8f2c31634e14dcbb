// The compiled catalogues the build puts into the game (the build writes
// their definitions from po/*.po).
#pragma once

#include <cstddef>
#include <cstdint>

struct CatalogueImage {
  const char* code;  // the language, from the catalogue's file name
  const uint8_t* data;
  size_t size;
};
extern const CatalogueImage kCatalogueImages[];
extern const int32_t kCatalogueImageCount;
