// Replacing a file whole so that it is always either the old file or the new
// one: the bytes go to a temporary file beside it, flushed to disk, given the
// old file's mode, and renamed over it. Plain POSIX; no SDL.
//
// The temporary file is named "<name>.<pid>-XXXXXX" (the writer's process id,
// then six random characters), so that a leftover of a killed run can be told
// from the file of a game that is still writing, and removed safely at the next
// start.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a write to a path that is a symbolic link replaces.
enum ReplaceLinkRule : int32_t {
  // The link itself, never the file it leads to: the files of a folder that
  // may have been unpacked from anywhere (the player's stages, the replays,
  // a tool's output), where a link can lead into someone else's file.
  kReplaceTheLink = 0,
  // The file the link leads to, the link kept: the records and settings
  // files, which a player may keep elsewhere through a link on purpose.
  kReplaceThroughLink = 1,
};

// The file a write to `path` must replace: the final target when `path` is a
// symbolic link (so the link itself stays), else `path` itself.
std::string ResolveWriteTarget(const std::string& path);
// The name a write under `rule` renames its temporary file to.
std::string ReplaceTargetOf(const std::string& path, int32_t rule);

// Replaces the file `path` by `size` bytes. A new file gets the mode 0666
// less the process's umask; an existing one keeps its mode, but never one
// its owner cannot read (a best record nobody can read is no record). A link
// is replaced as `rule` says. Returns 1 on success; 0 with the system's error
// text in *error (nothing is left behind, the old file is untouched).
int ReplaceFileContents(const std::string& path, const void* data, size_t size, std::string* error,
                        int32_t rule = kReplaceTheLink);

// The two halves of ReplaceFileContents, for a writer that streams: a fresh
// temporary file beside `path` (or its link target), open for writing; returns
// its descriptor and its name in *temp, or -1 with the reason in *error.
int OpenReplaceTemporary(const std::string& path, std::string* temp, std::string* error,
                         int32_t rule = kReplaceTheLink);
// Gives the finished temporary file the mode ReplaceFileContents would, flushes
// it and renames it over `path` (or its link target). Returns 1; 0 with the
// reason in *error, the temporary file then removed and `path` untouched.
int CommitReplaceTemporary(const std::string& temp, const std::string& path, std::string* error,
                           int32_t rule = kReplaceTheLink);

// One file of a group that is replaced all or nothing.
struct FileContents {
  std::string path;
  std::vector<uint8_t> bytes;
};
// Replaces every file of `files` (links themselves, as kReplaceTheLink):
// first each into a temporary file of its own, flushed to disk; only when all
// of them are complete are they renamed over their files, in the order given
// (so the file that makes the others count goes last). On a failure before the
// renames, every temporary file goes and every old file stays: 0 with the
// reason in *error and *renamed 0. A rename that fails stops there: 0, and
// *renamed says how many files were already replaced.
int ReplaceFileGroup(const std::vector<FileContents>& files, std::string* error, size_t* renamed);

// For tests that stop the game at each step of a replace: called before every
// flush to disk (fsync) and every rename a replace makes, with the step's
// name and the file's. Null (the default) calls nothing.
void SetReplaceStepHook(void (*hook)(const char* step, const std::string& path));

// An advisory lock on a folder (flock on the folder itself, so that no file
// is added to it) for as long as it lives: two games on one save folder then
// read, merge and replace its files one after the other, never both at once.
// It waits up to a few seconds for the other game and then goes on without
// the lock (a stopped process must not stop this one); a folder that cannot
// be opened or locked is not locked. Within one process a second lock of the
// same folder only counts (main thread only, like every writer).
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool Held() const { return held_; }

 private:
  bool held_ = false;
};

// Whether `name` (a bare file name) is a temporary file of ReplaceFileContents
// for the bare name `base`; its writer's process id goes to *pid.
bool IsReplaceTemporaryName(const std::string& name, const std::string& base, pid_t* pid);

// Whether `name` (a bare file name) is a temporary file of ReplaceFileContents
// of any file: "<name>.<pid>-XXXXXX".
bool IsAnyReplaceTemporaryName(const std::string& name, pid_t* pid);

// Whether a process with this id runs now (a process of another user counts as
// running).
bool ProcessRunning(pid_t pid);

// Removes the temporary files that ReplaceFileContents left beside `path` (or
// its link target) in runs that no longer run: only regular files of this
// user with the exact name pattern. Returns how many were removed.
int RemoveStaleReplaceTemporaries(const std::string& path);
// The same for every file of `folder` (a folder only the game writes: the
// player's stages, the replays), whatever file each temporary was to replace.
int RemoveStaleReplaceTemporariesIn(const std::string& folder);
