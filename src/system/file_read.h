// Opening a file the game or a tool reads: never blocking, and only a regular
// file. A named pipe or a device put where a file should be would otherwise
// hang the reader for as long as nobody writes to it (an open of a pipe waits
// for a writer, a read of a terminal for a line); such a thing is refused as
// unreadable, like a file without read permission. Plain POSIX; no SDL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Opens `path` for reading when it is a regular file (through links). Returns
// the descriptor, in blocking mode again; -1 with errno set (ENOENT when
// there is nothing at the path, EISDIR for a folder, EINVAL for a pipe, a
// device or a socket) and the reason in *failure when it is given.
int OpenRegularFile(const std::string& path, std::string* failure = nullptr);
// The same as a stream for fread ("rb"), or null with errno set.
std::FILE* OpenRegularFileStream(const std::string& path);
// Whether `path` (through links) is a regular file now; for paths that a
// library opens itself.
bool IsRegularFile(const std::string& path);

// What ReadSmallFile found.
enum ReadResult : int32_t {
  kReadFailed = 0,    // there, but not readable: not a regular file, no permission, a read error
  kReadOk = 1,        // read whole
  kReadMissing = 2,   // nothing at the path (a link that leads nowhere counts as something)
  kReadTooLarge = 3,  // a regular file larger than the limit (what it holds is not what the reader reads)
};
// Reads a whole regular file of at most `limit` bytes. Returns a ReadResult;
// the reason in *failure when it is not kReadOk.
int32_t ReadSmallFile(const std::string& path, size_t limit, std::vector<uint8_t>* bytes, std::string* failure);

// Whether two paths name one file (the same device and inode, through links),
// so that a tool never writes its output over one of its inputs.
bool SameFile(const std::string& a, const std::string& b);
