#include "system/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

int OpenRegularFile(const std::string& path, std::string* failure) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int code = errno;
    if (failure) *failure = std::strerror(code);
    errno = code;
    return -1;
  }
  struct stat st;
  int code = 0;
  if (::fstat(fd, &st) != 0) {
    code = errno;
  } else if (S_ISDIR(st.st_mode)) {
    code = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    code = EINVAL;
  } else {
    // Reads of a regular file never wait anyway; blocking mode keeps them
    // plain for whoever reads on (a stream stops at EAGAIN otherwise).
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) code = errno;
  }
  if (code == 0) return fd;
  ::close(fd);
  if (failure) {
    *failure = code == EINVAL   ? "not a plain file (a pipe or a device)"
               : code == EISDIR ? "a folder, not a plain file"
                                : std::strerror(code);
  }
  errno = code;
  return -1;
}

std::FILE* OpenRegularFileStream(const std::string& path) {
  const int fd = OpenRegularFile(path);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "rb");
  if (f == nullptr) {
    const int code = errno;
    ::close(fd);
    errno = code;
  }
  return f;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int32_t ReadSmallFile(const std::string& path, size_t limit, std::vector<uint8_t>* bytes, std::string* failure) {
  auto fail = [&](const std::string& why) {
    if (failure) *failure = why;
    return kReadFailed;
  };
  std::string why;
  const int fd = OpenRegularFile(path, &why);
  if (fd < 0) {
    struct stat st;
    // A path through something that is no folder leads to nothing too.
    const auto nothing = [] { return errno == ENOENT || errno == ENOTDIR; };
    if (nothing() && ::lstat(path.c_str(), &st) != 0 && nothing()) {
      if (failure) *failure = why;
      return kReadMissing;
    }
    return fail(why);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    return fail(std::strerror(error));
  }
  const std::string tooLarge = "larger than " + std::to_string(limit) + " bytes";
  if (static_cast<uint64_t>(st.st_size) > limit) {
    ::close(fd);
    fail(tooLarge);
    return kReadTooLarge;
  }
  // As large as the file says it is and one byte more, to see it grow;
  // larger only while it does, up to one byte past the limit. (A buffer of
  // the limit itself would hold tens of megabytes for a file of a few.)
  const size_t size = static_cast<size_t>(st.st_size);
  bytes->assign(std::min(size, limit) + 1, 0);
  size_t got = 0;
  while (got < limit + 1) {
    if (got == bytes->size()) bytes->resize(std::min(limit + 1, std::max<size_t>(2 * got, 4096)));
    const ssize_t n = ::read(fd, bytes->data() + got, bytes->size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      bytes->clear();
      return fail(std::strerror(error));
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (got > limit) {  // it grew meanwhile
    bytes->clear();
    fail(tooLarge);
    return kReadTooLarge;
  }
  bytes->resize(got);
  return kReadOk;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
