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
#include <string>

// The file a write to `path` must replace: the final target when `path` is a
// symbolic link (so the link itself stays), else `path` itself.
std::string ResolveWriteTarget(const std::string& path);

// Replaces the file `path` (through a link, its target) by `size` bytes. A
// new file gets the mode 0666 less the process's umask; an existing one keeps
// its mode. Returns 1 on success; 0 with the system's error text in *error
// (nothing is left behind, the old file is untouched).
int ReplaceFileContents(const std::string& path, const void* data, size_t size, std::string* error);

// The two halves of ReplaceFileContents, for a writer that streams: a fresh
// temporary file beside `path` (or its link target), open for writing; returns
// its descriptor and its name in *temp, or -1 with the reason in *error.
int OpenReplaceTemporary(const std::string& path, std::string* temp, std::string* error);
// Gives the finished temporary file the mode ReplaceFileContents would, flushes
// it and renames it over `path` (or its link target). Returns 1; 0 with the
// reason in *error, the temporary file then removed and `path` untouched.
int CommitReplaceTemporary(const std::string& temp, const std::string& path, std::string* error);

// Whether `name` (a bare file name) is a temporary file of ReplaceFileContents
// for the bare name `base`; its writer's process id goes to *pid.
bool IsReplaceTemporaryName(const std::string& name, const std::string& base, pid_t* pid);

// Whether a process with this id runs now (a process of another user counts as
// running).
bool ProcessRunning(pid_t pid);

// Removes the temporary files that ReplaceFileContents left beside `path` (or
// its link target) in runs that no longer run: only regular files of this
// user with the exact name pattern. Returns how many were removed.
int RemoveStaleReplaceTemporaries(const std::string& path);
