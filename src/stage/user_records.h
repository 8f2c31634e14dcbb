// The best steps and times of the player's own stages, in a file of their own
// ("user-records.dat" in the save folder) so that the records file of the
// game's stages keeps its fixed layout. A record belongs to a stage by name
// and by the SHA-256 of its stage file: a stage changed in the editor starts
// with no record, and its first clear replaces the old one.
//
// Layout (all numbers little-endian; described for players in
// docs/stages.md):
//
//   0    4   magic "VUR" 0x1A
//   4    2   version, 1
//   6    2   N, the number of records (at most kMaxUserRecords)
//   8    ... N records: name length L (1 byte, 1..32), the name (L bytes),
//            SHA-256 of the stage file (32), best steps (4), best time (4)
//   end  32  SHA-256 of every byte before it
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "stage/sha256.h"

constexpr uint8_t kUserRecordsMagic[4] = {'V', 'U', 'R', 0x1A};
constexpr uint16_t kUserRecordsVersion = 1;
constexpr size_t kMaxUserRecords = 4096;
constexpr size_t kUserRecordsMaxFileSize = 8 + kMaxUserRecords * (1 + 32 + 32 + 8) + 32;

struct UserRecord {
  std::string name;
  Sha256Digest stageHash{};
  uint32_t bestSteps = 0;
  uint32_t bestTime = 0;
};

// Fills `out` from a file's bytes. Returns 1, or 0 with a one-line reason.
int ParseUserRecords(const uint8_t* data, size_t size, std::vector<UserRecord>* out, std::string* reason);
std::vector<uint8_t> BuildUserRecords(const std::vector<UserRecord>& records);
// A clear of the stage `clear.name` (its stage file's hash, steps and time)
// taken into `records`: a smaller step count or time is kept (a record of
// another stage file under the name is replaced). Says which fell.
void ApplyUserClear(std::vector<UserRecord>* records, const UserRecord& clear, bool* newSteps, bool* newTime);

class UserRecords {
 public:
  // The file's path (the game's: SaveDir + "/user-records.dat").
  std::string path;

  // Reads the file. A missing file means no records. One that cannot be read
  // or is damaged is told once (standard error and the player) and left as it
  // is until the first write, which keeps a damaged one aside first; the
  // records meanwhile start empty. Returns 1 when the file was read or is
  // missing, 0 otherwise.
  int Read();
  // Rewrites the file whole (a temporary file renamed over it). Another game
  // may share the save folder: under a lock of the folder, the file is read
  // again and this run's clears since the last write are taken into it, so
  // that neither game's records are lost. Returns 1; 0 (told once) when it
  // cannot be written: the records stay in memory.
  int Write();
  // The records as the file holds them now (another game may have written),
  // with this run's clears not yet written taken in: what a clear must beat.
  // Returns 1 when the file was read.
  int Refresh();

  // The record of the stage `name` whose stage file has this hash, or null.
  const UserRecord* Find(const std::string& name, const Sha256Digest& stageHash) const;
  // A clear of the stage: a smaller step count or time is kept (a record of
  // another stage file under the name is replaced). Says which fell.
  void RecordClear(const std::string& name, const Sha256Digest& stageHash, uint32_t steps, uint32_t time,
                   bool* newSteps, bool* newTime);
  const std::vector<UserRecord>& Records() const { return records_; }

 private:
  std::vector<UserRecord> records_;
  std::vector<UserRecord> pending_;  // the clears taken since the last write
  bool unreadable_ = false;          // exists but could not be read: never replaced this run
  bool warned_ = false;
};
