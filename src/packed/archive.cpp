// The archive pair's list records, and the writer that makes a whole archive.
#include "packed/archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "system/file_read.h"
#include "system/file_replace.h"

namespace {

// Reads and writes an archive as a pair of files: a list of records, and a data file in which the
// entries' bytes lie end to end. Lookup and listing both pull records one at a time through
// ReadListRecord. The record that FindArchiveEntry fills in, offsets included, is what
// CopyArchiveEntry takes to extract the bytes. Writing runs in stages: check names and inputs,
// fill two temporary files, close them, then rename the data before the list. Apart from
// ReadListRecord, which returns a status code, the public functions return 1 or 0 and put the
// reason into an optional error string.
uint32_t ReadBe32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Closes the stream on every early return but drops the result of fclose. Code that writes
// therefore calls release() and closes by hand, because a failed flush of buffered bytes shows up
// only there.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Folds each byte with the same tolower call as SameNoCase, so the writer refuses as duplicates
// the very names that a lookup would treat as equal.
std::string LowerAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// The first byte L counts the bytes after it. For the name "a.txt" L is 15: six bytes of name and
// zero, four of start, four of end, one ignored. `record` is filled in only when kListRecord is
// returned.
int32_t ReadListRecord(std::FILE* list, ArchiveRecord* record) {
  int first = std::fgetc(list);
  if (first == EOF) return kListEnd;
  size_t length = static_cast<size_t>(first);
  uint8_t rest[255];
  // The whole record is consumed before its length is judged. This order leaves the stream at the
  // next record when kListUnusable is returned, so a caller may carry on.
  if (std::fread(rest, 1, length, list) != length) return kListTruncated;
  // The name field (L - 9 bytes) must hold at least its zero byte.
  if (length < 10) return kListUnusable;
  // The offsets sit behind the full name field, not behind the first zero byte. With L = 15 the
  // field is 6 bytes, so start is read from rest[6] and end from rest[10], even if the name stops
  // earlier.
  size_t field = length - 9;
  size_t nameLength = 0;
  while (nameLength < field && rest[nameLength] != 0) ++nameLength;
  if (nameLength == field) return kListUnusable;
  record->name.assign(reinterpret_cast<const char*>(rest), nameLength);
  record->start = ReadBe32(rest + field);
  record->end = ReadBe32(rest + field + 4);
  return kListRecord;
}

namespace {

bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Returns 0 so that a caller can report and leave in one statement; a null `error` just drops the
// reason.
int Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return 0;
}

}  // namespace

int FindArchiveEntry(const std::string& base, const std::string& name, ArchiveRecord* record, std::string* error) {
  const std::string listPath = base + ".afl", dataPath = base + ".afd";
  {
    FilePtr list(OpenRegularFileStream(listPath));
    if (!list) return Fail(error, "cannot open " + listPath);
    // An unusable record matches none of the tests below and is skipped, whereas a truncated one
    // stops the search. `record` is the scratch space for each read, so after a failure it may
    // hold some other entry.
    for (;;) {
      int32_t r = ReadListRecord(list.get(), record);
      if (r == kListEnd) return Fail(error, "no entry " + name + " in " + listPath);
      if (r == kListTruncated) return Fail(error, listPath + " ends inside a record");
      if (r == kListRecord && SameNoCase(record->name, name)) break;
    }
  }
  // The first matching record wins, usable or not.
  if (record->end < record->start) return Fail(error, "entry " + name + " ends before it starts");
  // The offsets come from the list alone, so they are held against the real size of the data file
  // here. `end` is exclusive: an entry of 5 to 8 is fine in a file of 8 bytes. The comparison is
  // made in 64 bits, so a data file past 4 GiB does not wrap.
  FilePtr data(OpenRegularFileStream(dataPath));
  if (!data) return Fail(error, "cannot open " + dataPath);
  if (fseeko(data.get(), 0, SEEK_END) != 0) return Fail(error, "cannot read " + dataPath);
  off_t size = ftello(data.get());
  if (size < 0 || static_cast<uint64_t>(record->end) > static_cast<uint64_t>(size))
    return Fail(error, "entry " + name + " lies past the end of " + dataPath);
  return 1;
}

int CopyArchiveEntry(const std::string& base, const ArchiveRecord& record, const std::string& outPath, bool exclusive,
                     std::string* error) {
  const std::string dataPath = base + ".afd";
  // Tested again because the record comes from the caller and may not have passed
  // FindArchiveEntry. With end below start, the unsigned subtraction further down would wrap to a
  // huge length.
  if (record.end < record.start) return Fail(error, "entry " + record.name + " ends before it starts");
  FilePtr data(OpenRegularFileStream(dataPath));
  if (!data) return Fail(error, "cannot open " + dataPath);
  if (fseeko(data.get(), static_cast<off_t>(record.start), SEEK_SET) != 0)
    return Fail(error, "cannot read " + dataPath);
  // Opened only after the data file is open and positioned, so a failure there leaves an existing
  // outPath untouched. Mode "x" makes fopen refuse a file that already exists.
  FilePtr out(std::fopen(outPath.c_str(), exclusive ? "wbx" : "wb"));
  if (!out) return Fail(error, "cannot create " + outPath);
  // Copied in chunks of 10000 bytes; of the last chunk only the bytes up to the end.
  uint8_t chunk[10000];
  uint32_t left = record.end - record.start;
  bool readOk = true, writeOk = true;
  while (left > 0 && readOk && writeOk) {
    // An entry of 25000 bytes is copied as 10000, 10000 and 5000. An empty entry skips the loop
    // and yields an empty file.
    size_t want = left < sizeof chunk ? left : sizeof chunk;
    readOk = std::fread(chunk, 1, want, data.get()) == want;
    writeOk = readOk && std::fwrite(chunk, 1, want, out.get()) == want;
    left -= static_cast<uint32_t>(want);
  }
  if (std::fclose(out.release()) != 0) writeOk = false;
  if (!readOk || !writeOk) {
    std::remove(outPath.c_str());
    return Fail(error, !readOk ? dataPath + " ends inside entry " + record.name : "cannot write " + outPath);
  }
  return 1;
}

int ReadArchiveList(const std::string& base, std::vector<ArchiveRecord>* records, std::string* error) {
  const std::string listPath = base + ".afl";
  records->clear();
  FilePtr list(OpenRegularFileStream(listPath));
  if (!list) return Fail(error, "cannot open " + listPath);
  for (;;) {
    ArchiveRecord record;
    int32_t r = ReadListRecord(list.get(), &record);
    if (r == kListEnd) return 1;
    // Each earlier record was stored, so size() + 1 is the number of the failing one, counted from
    // 1.
    if (r == kListTruncated)
      return Fail(error, listPath + " ends inside record " + std::to_string(records->size() + 1));
    if (r == kListUnusable)
      return Fail(error, listPath + ": record " + std::to_string(records->size() + 1) + " is unusable");
    records->push_back(record);
  }
}

int WriteArchive(const std::string& base, const std::vector<std::string>& files, std::string* error) {
  std::vector<ArchiveInput> entries;
  entries.reserve(files.size());
  for (const std::string& path : files) {
    // "dir/a.txt" is stored as "a.txt". A path that ends in a slash gives an empty name, which
    // WriteArchiveEntries refuses, as it does two files from different folders with the same bare
    // name.
    size_t slash = path.find_last_of('/');
    entries.push_back({slash == std::string::npos ? path : path.substr(slash + 1), path});
  }
  return WriteArchiveEntries(base, entries, error);
}

int WriteArchiveEntries(const std::string& base, const std::vector<ArchiveInput>& entries, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return 0;
  };
  // Names are looked up without regard to case and the first match wins, so
  // a second entry of the same name could never be read.
  std::unordered_set<std::string> seen;
  seen.reserve(entries.size());
  for (const ArchiveInput& e : entries) {
    if (e.name.empty()) return fail("an entry needs a name: " + e.path);
    if (e.name.size() > kArchiveMaxName) return fail("entry name longer than 245 characters: " + e.name);
    if (e.name.find('\0') != std::string::npos) return fail("entry name holds a zero byte: " + e.path);
    if (!seen.insert(LowerAscii(e.name)).second) return fail("two entries named " + e.name);
  }
  const std::string listPath = base + ".afl", dataPath = base + ".afd";
  // Every input is checked before anything is written, and none may be the
  // archive itself (it would be read while it is being replaced).
  struct stat outputs[2];
  // On a first write the pair does not exist and stat leaves `outputs` unset, so these flags guard
  // the comparison below. Comparing device and inode also catches an input that reaches the
  // archive through a link or another spelling of its path.
  const bool exists[2] = {::stat(listPath.c_str(), &outputs[0]) == 0, ::stat(dataPath.c_str(), &outputs[1]) == 0};
  for (const ArchiveInput& e : entries) {
    struct stat st;
    if (::stat(e.path.c_str(), &st) != 0) return fail("cannot open " + e.path + ": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return fail(e.path + " is a folder");
    for (int i = 0; i < 2; ++i)
      if (exists[i] && st.st_dev == outputs[i].st_dev && st.st_ino == outputs[i].st_ino)
        return fail(e.path + " is the archive being written");
    FilePtr probe(OpenRegularFileStream(e.path));
    if (!probe) return fail("cannot open " + e.path + ": " + std::strerror(errno));
  }
  // Both files are written beside the old pair and renamed over it only when
  // whole, so a failure leaves the old archive as it was.
  std::string listTemp, dataTemp, why;
  const int listFd = OpenReplaceTemporary(listPath, &listTemp, &why);
  if (listFd < 0) return fail("cannot create " + listPath + ": " + why);
  const int dataFd = OpenReplaceTemporary(dataPath, &dataTemp, &why);
  if (dataFd < 0) {
    ::close(listFd);
    ::unlink(listTemp.c_str());
    return fail("cannot create " + dataPath + ": " + why);
  }
  // The streams take over the descriptors. From here until both are closed, failures go through
  // failWritten, which closes the streams and deletes both temporaries.
  FilePtr list(::fdopen(listFd, "wb")), data(::fdopen(dataFd, "wb"));
  auto failWritten = [&](const std::string& reason) {
    list.reset();
    data.reset();
    ::unlink(listTemp.c_str());
    ::unlink(dataTemp.c_str());
    return fail(reason);
  };
  if (!list || !data) return failWritten("cannot write " + listPath);
  uint64_t offset = 0;
  std::vector<uint8_t> chunk(65536);
  for (const ArchiveInput& e : entries) {
    FilePtr in(OpenRegularFileStream(e.path));
    if (!in) return failWritten("cannot open " + e.path);
    // An entry's range is measured from the bytes actually copied, not from the earlier stat.
    // Files of 5 and 3 bytes get 0 to 5 and 5 to 8; an empty file after them gets 8 to 8, which
    // the readers accept.
    uint64_t start = offset;
    size_t got;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), in.get())) > 0) {
      if (std::fwrite(chunk.data(), 1, got, data.get()) != got) return failWritten("cannot write " + dataPath);
      offset += got;
      // `offset` has 64 bits, so it passes the limit instead of wrapping. The check keeps both
      // values within the four bytes a record has for each.
      if (offset > 0xFFFFFFFFu) return failWritten("archive data larger than 4 GiB");
    }
    if (std::ferror(in.get())) return failWritten("cannot read " + e.path);
    uint8_t record[256];
    size_t n = e.name.size();
    // The length byte leaves itself out: n name bytes, a zero, eight offset bytes and a last zero
    // make n + 10. The longest name, 245, gives 255, the most that one byte holds, and fills the
    // 256-byte buffer exactly.
    record[0] = static_cast<uint8_t>(n + 10);
    std::copy(e.name.begin(), e.name.end(), record + 1);
    record[1 + n] = 0;
    uint32_t values[2] = {static_cast<uint32_t>(start), static_cast<uint32_t>(offset)};
    for (int32_t v = 0; v < 2; ++v)
      for (int32_t i = 0; i < 4; ++i) record[2 + n + 4 * v + i] = static_cast<uint8_t>(values[v] >> (24 - 8 * i));
    record[10 + n] = 0;
    if (std::fwrite(record, 1, n + 11, list.get()) != n + 11) return failWritten("cannot write " + listPath);
  }
  // Both streams must be closed before the first rename, since closing writes out what is still
  // buffered and may fail. release() comes first so that failWritten does not close the stream a
  // second time.
  if (std::fclose(list.release()) != 0) return failWritten("cannot write " + listPath);
  if (std::fclose(data.release()) != 0) return failWritten("cannot write " + dataPath);
  // The data first: a list is never left pointing into a data file it was not
  // made with, unless this very last rename fails.
  if (!CommitReplaceTemporary(dataTemp, dataPath, &why)) {
    ::unlink(listTemp.c_str());
    return fail("cannot write " + dataPath + ": " + why);
  }
  if (!CommitReplaceTemporary(listTemp, listPath, &why))
    return fail("cannot write " + listPath + " (" + why + "); " + dataPath + " is already the new one");
  return 1;
}
