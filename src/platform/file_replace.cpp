#include "platform/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BareName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The umask without changing it (reading it through umask() would change it
// for a moment under every other thread's feet).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, 6, "Umask:") == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  return 022;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string ResolveWriteTarget(const std::string& path) {
  std::string at = path;
  // A loop of links ends here rather than never.
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return at;
    std::string next(target.data(), static_cast<size_t>(n));
    at = next[0] == '/' ? next : FolderOf(at) + "/" + next;
  }
  return at;
}

int OpenReplaceTemporary(const std::string& path, std::string* temp, std::string* error) {
  *temp = ResolveWriteTarget(path) + "." + std::to_string(::getpid()) + "-XXXXXX";
  const int fd = ::mkstemp(temp->data());
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    temp->clear();
  }
  return fd;
}

int CommitReplaceTemporary(const std::string& temp, const std::string& path, std::string* error) {
  const std::string target = ResolveWriteTarget(path);
  mode_t mode = 0666 & ~CurrentUmask();
  struct stat old;
  if (::stat(target.c_str(), &old) == 0) mode = old.st_mode & 07777;
  int code = 0;
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    code = errno;
  } else {
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) code = errno;
    if (::close(fd) != 0 && code == 0) code = errno;
  }
  if (code == 0 && std::rename(temp.c_str(), target.c_str()) != 0) code = errno;
  if (code != 0) {
    ::unlink(temp.c_str());
    if (error) *error = std::strerror(code);
    return 0;
  }
  // Make the rename itself durable.
  const int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return 1;
}

int ReplaceFileContents(const std::string& path, const void* data, size_t size, std::string* error) {
  std::string temp;
  const int fd = OpenReplaceTemporary(path, &temp, error);
  if (fd < 0) return 0;
  const bool written = WriteAll(fd, static_cast<const uint8_t*>(data), size);
  const int code = errno;
  if (::close(fd) != 0 || !written) {
    ::unlink(temp.c_str());
    if (error) *error = std::strerror(written ? errno : code);
    return 0;
  }
  return CommitReplaceTemporary(temp, path, error);
}

bool IsReplaceTemporaryName(const std::string& name, const std::string& base, pid_t* pid) {
  if (name.size() < base.size() + 9 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.')
    return false;
  size_t at = base.size() + 1;
  const size_t digits = at;
  long long value = 0;
  while (at < name.size() && name[at] >= '0' && name[at] <= '9' && at - digits < 10)
    value = value * 10 + (name[at++] - '0');
  if (at == digits || at >= name.size() || name[at] != '-') return false;
  if (name.size() - at - 1 != 6) return false;
  for (size_t i = at + 1; i < name.size(); ++i) {
    const char c = name[i];
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return false;
  }
  if (value <= 0 || value > 0x3FFFFFFF) return false;
  if (pid) *pid = static_cast<pid_t>(value);
  return true;
}

bool ProcessRunning(pid_t pid) {
  if (pid <= 0) return false;
  if (::kill(pid, 0) == 0) return true;
  return errno != ESRCH;
}

int RemoveStaleReplaceTemporaries(const std::string& path) {
  const std::string target = ResolveWriteTarget(path);
  const std::string folder = FolderOf(target), base = BareName(target);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    pid_t pid = 0;
    if (!IsReplaceTemporaryName(name, base, &pid) || pid == ::getpid() || ProcessRunning(pid)) continue;
    const std::string full = folder + "/" + name;
    struct stat st;
    if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) continue;
    if (::unlink(full.c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}
