// The records file over any bytes, with the "maxstage" the input chooses:
// whatever it holds is read without a read outside it, a suspended game is
// offered only with its positions inside the grid, and what was read builds a
// file that reads back to the same records.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "play/stage.h"
#include "stage/records_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t maxStage = (int32_t{data[0]} << 8 | data[1]) % 1100 - 50;  // also below 1 and past the tables
  data += 2;
  size -= 2;
  RecordsFile file;
  auto record = std::make_unique<Progress>();
  auto suspendedStage = std::make_unique<Stage>();
  record->maxStage = maxStage;
  file.SetDefaults(*record);
  const int32_t suspended = file.Parse(data, size, *record, *suspendedStage);
  if (suspended != 0) {
    if (suspendedStage->playerX < 0 || suspendedStage->playerX >= kGridSize || suspendedStage->playerY < 0 ||
        suspendedStage->playerY >= kGridSize || suspendedStage->viewX < 0 || suspendedStage->viewX >= kGridSize ||
        suspendedStage->viewY < 0 || suspendedStage->viewY >= kGridSize)
      std::abort();
  }
  RecordsFile::LooksDamaged(size, suspended);
  // Read back what was read: the same records.
  const std::vector<uint8_t> built = file.Build(suspended != 0, *record, *suspendedStage);
  RecordsFile again;
  auto p2 = std::make_unique<Progress>();
  auto s2 = std::make_unique<Stage>();
  p2->maxStage = maxStage;
  again.SetDefaults(*p2);
  if (again.Parse(built.data(), built.size(), *p2, *s2) != suspended) std::abort();
  if (p2->reachedStage != (record->reachedStage & 0xFFFF)) std::abort();
  const int32_t count = RecordsEntryCount(maxStage);
  for (int32_t k = 1; k <= count; ++k)
    if (p2->bestSteps[k] != record->bestSteps[k] || p2->bestTimes[k] != record->bestTimes[k]) std::abort();
  if (std::memcmp(file.spareTableA, again.spareTableA, sizeof file.spareTableA) != 0) std::abort();
  if (RecordsFile::LooksDamaged(built.size(), suspended)) std::abort();
  return 0;
}
