// The collections the game lists: the box-pushing collection files of one
// folder (the game's is $XDG_DATA_HOME/vatterbine/collections/), each read
// whole with its levels and their records keys, and read again when the file
// changes (its size or its time of change). Levels pasted into the game, and
// collection files handed to it (the browser's file picker), are written into
// the folder, so that they are listed as any file dropped there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "levels/collection_records.h"
#include "levels/level_collection.h"
#include "play/stage.h"
#include "stage/sha256.h"

// The collection that pasted levels go into.
constexpr const char kPastedCollectionFile[] = "Pasted.xsb";
constexpr size_t kMaxLibraryFiles = 1000;

struct LibraryCollection {
  std::string file;                // the file's bare name
  std::string title;               // the collection's own title, else the file name without its extension
  std::string author;              // the collection's author, if it names one
  std::string error;               // why the file gives no level (then `levels` is empty)
  std::vector<Level> levels;       // the levels that can be played, in file order
  std::vector<Sha256Digest> keys;  // LevelKey of each of them
  std::vector<LevelRefusal> refused;
  int64_t size = -1;    // the file as it was read
  int64_t changed = 0;  // its time of change, in nanoseconds
};

class CollectionLibrary {
 public:
  // The folder; nothing is read until Refresh.
  void SetFolder(const std::string& folder) { folder_ = folder; }
  const std::string& Folder() const { return folder_; }

  // Reads the folder (a missing one is no collection; it is made by the
  // first paste or file handed over): the collection files (.xsb, .sok,
  // .txt, .slc) that are new or changed since they were read are read again,
  // those gone are dropped. The list is in order of file name, "Pasted"
  // first. Returns 1 when anything in the list changed, 0 otherwise.
  int Refresh();
  const std::vector<LibraryCollection>& Collections() const { return collections_; }
  // The index of the collection of this file name, or -1.
  int32_t Find(const std::string& file) const;
  // How many of the collection's levels have a record.
  int32_t SolvedCount(size_t collection, const CollectionRecords& records) const;
  // Level `level` (an index into `levels`) as a stage with the tile set given.
  int StageOf(size_t collection, size_t level, uint8_t tileSet, Stage& out, std::string* error) const;

  // The levels of a pasted text added to the end of "Pasted.xsb" (made when
  // missing); levels it holds already are left out. Returns the number of
  // levels added, or 0 with the one line to show in *message (the text holds
  // no level, every level was refused or there already, the file cannot be
  // written). On success *message says what was added.
  int AddPasted(const std::string& text, std::string* message);
  // A collection file handed to the game, kept in the folder under its own
  // name (made safe; "name-2.xsb" and so on when the name is taken). Returns
  // 1 (with the name it is kept under in *kept, when given), or 0 with the
  // one line to show.
  int AddFile(const std::string& name, const std::string& bytes, std::string* message, std::string* kept = nullptr);

 private:
  std::string folder_;
  std::vector<LibraryCollection> collections_;
};
