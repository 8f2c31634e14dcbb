// The records file "common.sav": the highest stage reached, the best step count
// and best time of every stage, and at most one suspended game. Fixed layout,
// big-endian, no signature:
//
//   0      2      reachedStage
//   2      98     zero (ignored when read)
//   100    80     ten pairs of spare tables, entries 1..10, 4 bytes each
//   180    2      S, the suspended stage, 0 when there is none
//   182    12301  only when S != 0: three layers, seven position bytes,
//                 stepCount (3 bytes), timeCount (3 bytes)
//   ...    6 each best records of stages 1..maxStage: steps (3), time (3)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "play/stage.h"
#include "system/file_replace.h"

constexpr size_t kRecordsFixedSize = 182;
constexpr size_t kRecordsSuspendSize = 3 * kGridCells + 7 + 6;  // 12301
constexpr size_t kRecordsEntrySize = 6;
constexpr int32_t kSpareTableSize = 11;
constexpr uint32_t kDefaultBestSteps = 99999;
constexpr uint32_t kDefaultBestTimes = 359999;
constexpr uint32_t kDefaultSpare = 99999999;

class RecordsFile {
 public:
  RecordsFile();

  // Folder of the file; the path is saveDir + "/common.sav".
  std::string saveDir;
  // Two tables that only this file keeps: read, then written back unchanged.
  uint32_t spareTableA[kSpareTableSize];
  uint32_t spareTableB[kSpareTableSize];

  std::string Path() const;

  // The defaults that hold before (and without) a file.
  void SetDefaults(Progress& progress);
  // Reads the records from bytes already in memory (after SetDefaults). What
  // the bytes do not hold keeps its default; a suspend block that is not whole,
  // or whose positions lie outside the grid, means no suspended game (the best
  // records after it are still read). Returns S, or 0.
  int32_t Parse(const uint8_t* data, size_t size, Progress& progress, Stage& stage);
  // The file's bytes for the current values.
  std::vector<uint8_t> Build(bool withSuspend, const Progress& progress, const Stage& stage) const;

  // Defaults, then the file. Returns S, or 0. Only a missing file means a new
  // player: a file that exists but cannot be read is reported and left alone
  // for the rest of the run (progress is then kept in memory). After a write
  // that failed, the records kept in memory stand in for the file.
  int32_t Read(Progress& progress, Stage& stage);
  // Rewrites the file whole: into a temporary file in the same folder, flushed
  // to disk, then renamed over the old one (through a symbolic link, its
  // target; the mode kept), so that a crash or power loss in the middle never
  // loses the progress already saved. Another game may share the save folder:
  // under a lock of the folder, the file is read again first and merged (see
  // Merge). A file that is damaged is first kept as
  // "common.sav.damaged-YYYYMMDD-HHMMSS" beside it. The folder is made when
  // missing. Returns 1 on success; 0 (told once on standard error and to the
  // player) when the file cannot be written or must be left alone.
  int Write(bool withSuspend, const Progress& progress, const Stage& stage);
  // The file as another game may have left it since it was read, merged into
  // `progress`: the better of each best record and the higher reached stage
  // (what a clear must beat). Returns 1 when the file was read.
  int Refresh(Progress& progress);
  // The file a write makes of this game's bytes `mine` and the whole file
  // `disk` (neither damaged): the higher reached stage, the file's spare
  // tables, the better of each best record, every record `disk` holds beyond
  // `mine` carried through (the file never shrinks), and this game's suspended
  // game, or (when it writes none) the one of the other game if that one wrote
  // it after this game last read or wrote the file.
  std::vector<uint8_t> Merge(const std::vector<uint8_t>& mine, bool withSuspend,
                             const std::vector<uint8_t>& disk) const;

  // Whether a file of `size` bytes whose suspend number is `suspended` cannot
  // be one the game wrote: too short for its fixed part or its suspend block,
  // or a best-record part that is not whole records.
  static bool LooksDamaged(size_t size, int32_t suspended);

 private:
  bool warned_ = false;
  bool leftAlone_ = false;        // the file exists but could not be read: never replaced this run
  std::vector<uint8_t> unsaved_;  // the bytes of the last write that failed
  // The suspend number and block of the file as this game last read or wrote
  // it (empty before either), which tells a newer one of another game.
  std::vector<uint8_t> seenSuspend_;
};

// Keeps a damaged file beside itself, as "NAME.damaged-YYYYMMDD-HHMMSS" (a
// second name for the same bytes, or a copy), before a write replaces it; a
// link is followed to its file, or kept itself, as `rule` says.
// Returns 1 (*kept empty when the file had gone meanwhile); 0 with the reason.
int KeepDamagedFile(const std::string& path, std::string* kept, std::string* failure,
                    int32_t rule = kReplaceThroughLink);

// The number of best records the file holds for a "maxstage" value (the
// entries 1..maxStage that fit the tables; none for a value below 1).
int32_t RecordsEntryCount(int32_t maxStage);
