// The whole load path: an archive pair and a loose file made from the input
// in a scratch data folder, then one Load of a name the input chooses. Bad
// input must end in the forced exit, never in a crash; the data folder must
// come out as it went in.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../temp_folder.h"
#include "loader/data_file_loader.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

const char* const kNames[] = {"stage001.map.af", "TITLE.BMP.AF2", "ok.wav.af3", "readme.txt"};

std::string dataDir;

void RemoveScratch() {
  fs::current_path("/");
  std::error_code ec;
  fs::remove_all(dataDir, ec);
  fs::remove(PlatformTempDir(), ec);  // empty again once every loader is gone
}

void Put(const char* name, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// Takes a piece of the input: a 2-byte length, then that many bytes.
size_t Take(const uint8_t*& data, size_t& size, const uint8_t** piece) {
  size_t n = 0;
  if (size >= 2) {
    n = (size_t{data[0]} << 8 | data[1]);
    data += 2;
    size -= 2;
  }
  if (n > size) n = size;
  *piece = data;
  data += n;
  size -= n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  dataDir = testtemp::MakeFolder("vatt-fuzz-load");
  if (dataDir.empty()) std::abort();
  fs::current_path(dataDir);
  std::atexit(RemoveScratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t select = data[0];
  ++data;
  --size;
  const char* name = kNames[select & 3];
  const uint8_t* list;
  const uint8_t* archive;
  size_t listSize = Take(data, size, &list);
  size_t archiveSize = Take(data, size, &archive);
  for (const auto& e : fs::directory_iterator(dataDir)) fs::remove(e.path());
  if (select & 4) Put("Vatt_dat.afl", list, listSize);
  if (select & 8) Put("Vatt_dat.afd", archive, archiveSize);
  if (select & 16) Put(name, data, size);
  SetArchiveBase(select & 32 ? "" : "Vatt_dat");
  {
    DataFileLoader loader;
    std::string got = loader.Load(name);
    if (got.empty()) std::abort();
    if (!loader.workingFile.empty() && !fs::exists(loader.workingFile)) std::abort();
  }
  // The forced exit posts a close request; take it so the queue stays empty.
  PlatformEvent e;
  while (PlatformPollEvent(&e)) {}
  // Nothing is added to or removed from the data folder.
  size_t expected = ((select & 4) ? 1 : 0) + ((select & 8) ? 1 : 0) + ((select & 16) ? 1 : 0);
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(dataDir)) {
    (void)entry;
    ++count;
  }
  if (count != expected) std::abort();
  return 0;
}
