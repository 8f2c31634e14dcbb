// The archive pair: a list file BASE.afl of entry records and a data file
// BASE.afd holding the entries' bytes. Reading a record, finding an entry and
// writing a whole archive.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// One list record: 1 byte L, the name with its zero byte (L - 9 bytes), the
// start and the end offsets (4 bytes each, big-endian), one byte that is not
// interpreted. L + 1 bytes in all.
struct ArchiveRecord {
  std::string name;
  uint32_t start = 0;
  uint32_t end = 0;
};

enum ListReadResult : int32_t {
  kListRecord = 1,      // a record was read
  kListEnd = 0,         // the list is at its end
  kListUnusable = -1,   // a whole record was read but it is unusable (L < 10, no zero byte)
  kListTruncated = -2,  // the file ends inside a record
};

// Reads the next record of the list. On kListUnusable the record's bytes were
// consumed, so reading can go on with the next one.
int32_t ReadListRecord(std::FILE* list, ArchiveRecord* record);

// Finds the first record named `name` (letters compared without regard to
// case) in base.afl and checks its offsets against base.afd. Returns 1 with
// the record, or 0 with a one-line reason (no list, no such entry, a broken
// list, an entry that lies outside the data file).
int FindArchiveEntry(const std::string& base, const std::string& name, ArchiveRecord* record,
                     std::string* error = nullptr);
// Copies the bytes of `record` out of base.afd into `outPath` (created; with
// `exclusive` it must not exist yet). Returns 1, or 0 with a reason; a copy
// that fails half-way is deleted.
int CopyArchiveEntry(const std::string& base, const ArchiveRecord& record, const std::string& outPath, bool exclusive,
                     std::string* error = nullptr);
// Every record of base.afl. Returns 1, or 0 with a reason on the first
// unusable or truncated record (the records before it are kept).
int ReadArchiveList(const std::string& base, std::vector<ArchiveRecord>* records, std::string* error = nullptr);

// The longest entry name a record can hold.
constexpr size_t kArchiveMaxName = 245;

struct ArchiveInput {
  std::string name;  // the name stored in the list (no folder)
  std::string path;  // the file whose bytes become the entry
};

// Writes base.afl and base.afd. Every file is stored under its bare name (the
// part after the last '/'). Returns 1 on success, 0 with a one-line reason in
// `error` (a file that cannot be read, a name too long or repeated, an archive
// past 4 GiB, a write that fails).
int WriteArchive(const std::string& base, const std::vector<std::string>& files, std::string* error = nullptr);
int WriteArchiveEntries(const std::string& base, const std::vector<ArchiveInput>& entries,
                        std::string* error = nullptr);
