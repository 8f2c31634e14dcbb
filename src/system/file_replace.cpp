/*
 * Replaces files by writing the new bytes to a temporary beside the target, flushing it and
 * renaming it over the old file, so that a failed write leaves the old contents in place. A single
 * file goes through open, write and commit; a group has all its temporaries complete before the
 * first rename. The process id in a temporary's name lets the sweeps tell a dead run's leftovers
 * from a save still in progress. Folder locks between processes share one record, heldLock, which
 * counts nested locks.
 */
#include "system/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace {

#ifdef __EMSCRIPTEN__
// The page keeps these folders in the browser's storage: every file replaced
// whole is written there at once, so that a tab closed at any moment loses
// at most what was not saved yet.
EM_JS(void, FlushToStorage, (), {
  if (Module.vattFlush) Module.vattFlush();
});
#endif

// "saves/a.dat" gives "saves" and "a.dat" gives ".". "/a.dat" needs its own case, since cutting at
// slash 0 would leave an empty string, which cannot be opened as a folder.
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

// A write may take only part of the bytes, so the loop goes on from where the last one stopped. On
// false, errno holds the reason.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Zero bytes written sets no errno and could repeat forever, so it is turned into an error of
    // its own.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void (*stepHook)(const char*, const std::string&) = nullptr;

// Called just before an fsync or a rename, so the hook sees the files as they are when that step
// has not yet happened.
void Step(const char* step, const std::string& path) {
  if (stepHook != nullptr) stepHook(step, path);
}

// The mode of the file a replace makes: the old file's (a link itself has
// none worth keeping), always readable by its owner.
mode_t ModeFor(const std::string& target, int32_t rule) {
  // The mode of a new file: with umask 022 this is 0644. An old regular file's bits take its place
  // below, so 0600 stays 0600.
  mode_t mode = 0666 & ~CurrentUmask();
  struct stat old;
  const int found = rule == kReplaceThroughLink ? ::stat(target.c_str(), &old) : ::lstat(target.c_str(), &old);
  if (found == 0 && S_ISREG(old.st_mode)) mode = old.st_mode & 07777;
  return mode | S_IRUSR;
}

// Flushes the folder, so that a rename in it lasts.
void SyncFolder(const std::string& folder) {
  // Failure here is not reported: the rename has already happened, and the caller could not take
  // it back.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    Step("fsync", folder);
    ::fsync(dir);
    ::close(dir);
  }
}

// Gives the temporary file its mode and flushes it; 0 or the error.
int FinishTemporary(const std::string& temp, mode_t mode) {
  // mkstemp creates the file for its owner alone, so the wanted mode must be set explicitly;
  // fchmod is not cut by the umask. It comes before the fsync so that the flush follows both
  // changes.
  int code = 0;
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  if (::fchmod(fd, mode) != 0) code = errno;
  if (code == 0) {
    Step("fsync", temp);
    if (::fsync(fd) != 0) code = errno;
  }
  // A close can report a late write error; it counts only when no earlier step failed, so that the
  // first cause is the one returned.
  if (::close(fd) != 0 && code == 0) code = errno;
  return code;
}

}  // namespace

void SetReplaceStepHook(void (*hook)(const char* step, const std::string& path)) { stepHook = hook; }

std::string ReplaceTargetOf(const std::string& path, int32_t rule) {
  return rule == kReplaceThroughLink ? ResolveWriteTarget(path) : path;
}

// Follows links by hand because the last one may point to a file that does not exist yet, which is
// then the path to create. Only the final component is examined; links among the folders are left
// to the system.
std::string ResolveWriteTarget(const std::string& path) {
  std::string at = path;
  // A loop of links ends here rather than never.
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    // Some file systems report size 0 for a link, hence the fallback. The spare byte shows
    // truncation: a result that fills the buffer may be cut short, and the link's own path is
    // returned instead.
    std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return at;
    std::string next(target.data(), static_cast<size_t>(n));
    // A relative link counts from the folder it lies in: "/saves/a.dat" pointing to "../b.dat"
    // becomes "/saves/../b.dat".
    at = next[0] == '/' ? next : FolderOf(at) + "/" + next;
  }
  return at;
}

// The temporary lies in the target's own folder because a rename cannot cross file systems. The
// caller writes to the returned descriptor and closes it, then passes the name on to be committed.
int OpenReplaceTemporary(const std::string& path, std::string* temp, std::string* error, int32_t rule) {
  *temp = ReplaceTargetOf(path, rule) + "." + std::to_string(::getpid()) + "-XXXXXX";
  const int fd = ::mkstemp(temp->data());
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    temp->clear();
  }
  return fd;
}

int CommitReplaceTemporary(const std::string& temp, const std::string& path, std::string* error, int32_t rule) {
  const std::string target = ReplaceTargetOf(path, rule);
  // Flushed before the rename: otherwise a crash could leave the new name in place with its data
  // not yet on disk.
  int code = FinishTemporary(temp, ModeFor(target, rule));
  if (code == 0) {
    Step("rename", target);
    if (std::rename(temp.c_str(), target.c_str()) != 0) code = errno;
  }
  if (code != 0) {
    ::unlink(temp.c_str());
    if (error) *error = std::strerror(code);
    return 0;
  }
  SyncFolder(FolderOf(target));
#ifdef __EMSCRIPTEN__
  FlushToStorage();
#endif
  return 1;
}

int ReplaceFileContents(const std::string& path, const void* data, size_t size, std::string* error, int32_t rule) {
  std::string temp;
  const int fd = OpenReplaceTemporary(path, &temp, error, rule);
  if (fd < 0) return 0;
  const bool written = WriteAll(fd, static_cast<const uint8_t*>(data), size);
  // Saved before close, which may overwrite it; it has a meaning only when the write failed.
  const int code = errno;
  if (::close(fd) != 0 || !written) {
    ::unlink(temp.c_str());
    if (error) *error = std::strerror(written ? errno : code);
    return 0;
  }
  return CommitReplaceTemporary(temp, path, error, rule);
}

// Returns 1 only when the whole group was renamed. *renamed tells a caller how far a failed one
// got: 0 means the old files all stand, 1 of 2 means the first is new and the second old, which
// UserStageFolder::Save then repairs.
int ReplaceFileGroup(const std::vector<FileContents>& files, std::string* error, size_t* renamed) {
  *renamed = 0;
  std::vector<std::string> temps;
  int code = 0;
  for (const FileContents& f : files) {
    std::string temp, why;
    const int fd = OpenReplaceTemporary(f.path, &temp, &why);
    if (fd < 0) {
      if (error) *error = f.path + ": " + why;
      code = -1;
      break;
    }
    // Listed before it is written, so that a failed write has its temporary removed with the
    // others.
    temps.push_back(temp);
    const bool written = WriteAll(fd, f.bytes.data(), f.bytes.size());
    code = written ? 0 : errno;
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code == 0) code = FinishTemporary(temp, ModeFor(f.path, kReplaceTheLink));
    if (code != 0) {
      if (error) *error = f.path + ": " + std::strerror(code);
      break;
    }
  }
  if (code != 0) {
    for (const std::string& t : temps) ::unlink(t.c_str());
    return 0;
  }
  // Renames run in the order of the list, so the caller decides which file changes last.
  for (size_t i = 0; i < files.size(); ++i) {
    Step("rename", files[i].path);
    if (std::rename(temps[i].c_str(), files[i].path.c_str()) != 0) {
      if (error) *error = files[i].path + ": " + std::strerror(errno);
      // Starts at i: the temporaries before it have already become the real files.
      for (size_t j = i; j < temps.size(); ++j) ::unlink(temps[j].c_str());
      break;
    }
    ++*renamed;
  }
  // Folders are flushed once each, also after a partial failure, so that the renames that did
  // happen last.
  std::vector<std::string> folders;
  for (size_t i = 0; i < *renamed; ++i) {
    const std::string folder = FolderOf(files[i].path);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  }
  for (const std::string& folder : folders) SyncFolder(folder);
  return *renamed == files.size() ? 1 : 0;
}

namespace {

// Whether `suffix` is the "<pid>-XXXXXX" a replace puts after a file's name;
// its process id to *pid.
bool IsTemporarySuffix(const std::string& suffix, pid_t* pid) {
  // For "4711-aB3xYz" the digits end at 4, where the dash is, and 11 - 4 - 1 leaves the six
  // letters. Ten digits at most keep the value from overflowing; an eleventh stands where the dash
  // must be and the name is refused.
  size_t at = 0;
  long long value = 0;
  while (at < suffix.size() && suffix[at] >= '0' && suffix[at] <= '9' && at < 10)
    value = value * 10 + (suffix[at++] - '0');
  if (at == 0 || at >= suffix.size() || suffix[at] != '-') return false;
  if (suffix.size() - at - 1 != 6) return false;
  for (size_t i = at + 1; i < suffix.size(); ++i) {
    const char c = suffix[i];
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return false;
  }
  if (value <= 0 || value > 0x3FFFFFFF) return false;
  if (pid) *pid = static_cast<pid_t>(value);
  return true;
}

// Removes folder/name when it is a regular file of this user whose writer
// no longer runs.
bool RemoveIfStale(const std::string& folder, const std::string& name, pid_t pid) {
  // This process's own temporaries may be in use right now. An id since taken by another process
  // also counts as running, so the leftover merely waits for a later sweep.
  if (pid == ::getpid() || ProcessRunning(pid)) return false;
  const std::string full = folder + "/" + name;
  struct stat st;
  // lstat, so that a link with a matching name is judged as a link and left alone.
  if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) return false;
  return ::unlink(full.c_str()) == 0;
}

}  // namespace

bool IsReplaceTemporaryName(const std::string& name, const std::string& base, pid_t* pid) {
  // Nine is the shortest ending: a dot, one digit, the dash and six letters. For base "a.txt",
  // "a.txt.12-abcdef" passes, but "a.txt.bak.12-abcdef" fails since "bak" is no process id.
  if (name.size() < base.size() + 9 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.')
    return false;
  return IsTemporarySuffix(name.substr(base.size() + 1), pid);
}

bool IsAnyReplaceTemporaryName(const std::string& name, pid_t* pid) {
  const size_t dot = name.find_last_of('.');
  return dot != std::string::npos && dot > 0 && IsTemporarySuffix(name.substr(dot + 1), pid);
}

bool ProcessRunning(pid_t pid) {
  // kill takes 0 and negative numbers as process groups, which would answer another question.
  if (pid <= 0) return false;
  if (::kill(pid, 0) == 0) return true;
  // Signal 0 sends nothing and only checks. A refusal for lack of permission still proves the
  // process exists, so only ESRCH means it has ended.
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
    if (IsReplaceTemporaryName(name, base, &pid) && RemoveIfStale(folder, name, pid)) ++removed;
  }
  ::closedir(dir);
  return removed;
}

int RemoveStaleReplaceTemporariesIn(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    pid_t pid = 0;
    if (IsAnyReplaceTemporaryName(name, &pid) && RemoveIfStale(folder, name, pid)) ++removed;
  }
  ::closedir(dir);
  return removed;
}

namespace {

// The one folder this process holds locked, and how many locks of it live.
struct HeldLock {
  dev_t device = 0;  // the folder, by what it is rather than how it is named
  ino_t inode = 0;
  int fd = -1;
  int depth = 0;
};
HeldLock heldLock;

constexpr int kLockTries = 300;  // 10 ms apart: three seconds
constexpr auto kLockWait = std::chrono::milliseconds(10);

}  // namespace

FolderLock::FolderLock(const std::string& folder) {
  const std::string name = folder.empty() ? std::string(".") : folder;
  const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return;
  }
  // flock belongs to the open descriptor, so a second one in this same process would be shut out
  // by the first and wait in vain.
  if (heldLock.depth > 0) {
    // A second lock of the folder this process holds only counts (a lock of
    // another one meanwhile is not taken).
    if (st.st_dev == heldLock.device && st.st_ino == heldLock.inode) {
      ++heldLock.depth;
      held_ = true;
    }
    ::close(fd);
    return;
  }
  for (int attempt = 0; attempt < kLockTries; ++attempt) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // The descriptor passes to heldLock rather than to this object, since nested locks may end
      // in any order and the last one must close it.
      heldLock = HeldLock{st.st_dev, st.st_ino, fd, 1};
      held_ = true;
      return;
    }
    // Only a lock held elsewhere or an interrupted call is worth another try; other errors will
    // not pass by waiting.
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    std::this_thread::sleep_for(kLockWait);
  }
  ::close(fd);
}

FolderLock::~FolderLock() {
  // With two locks alive, the first to end takes the depth from 2 to 1 and leaves the folder
  // locked; the second reaches 0 and releases it.
  if (!held_ || --heldLock.depth > 0) return;
  ::flock(heldLock.fd, LOCK_UN);
  ::close(heldLock.fd);
  heldLock = HeldLock{};
}
