// Per-user folders and the private temporary folder.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "help/printable_text.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "system/file_replace.h"

namespace {

// Takes the variable only when it holds an absolute path; a relative, empty or unset one falls
// back to HOME, and without HOME to the current directory. With HOME=/home/u and no
// XDG_CONFIG_HOME, ".config" gives "/home/u/.config".
std::string EnvOr(const char* name, const std::string& fallbackBelowHome) {
  const char* value = std::getenv(name);
  if (value && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  std::string base = (home && home[0]) ? home : ".";
  return base + "/" + fallbackBelowHome;
}

std::string TempBase() {
  std::error_code ec;
  std::string base = std::filesystem::temp_directory_path(ec).string();
  return ec || base.empty() ? std::string("/tmp") : base;
}

// "vatterbine-<pid>-XXXXXX" (the pattern of the replace temporaries after a
// '-'): the owner's process id goes to *pid.
bool IsPrivateTempName(const std::string& name, pid_t* pid) {
  // The prefix is 11 characters long and is compared first, so substr(11) never runs on a shorter
  // name, where it would throw. "vatterbine-42-abcdef" is handed on as "vatterbine.42-abcdef".
  return name.compare(0, 11, "vatterbine-") == 0 &&
         IsReplaceTemporaryName("vatterbine." + name.substr(11), "vatterbine", pid);
}

// Guards tempDir, which stays empty while this process has no temporary folder.
std::mutex tempMutex;
std::string tempDir;

}  // namespace

std::string PlatformDefaultConfigPath() {
  return EnvOr("XDG_CONFIG_HOME", ".config") + "/Tansywick/Vatterbine Version 2.ini";
}

std::string PlatformControllerMappingsPath() {
  return EnvOr("XDG_CONFIG_HOME", ".config") + "/vatterbine/gamecontrollerdb.txt";
}

std::string PlatformDefaultSaveDir() { return EnvOr("XDG_DATA_HOME", ".local/share") + "/vatterbine"; }

std::string PlatformProgramDir() {
  // With an error code given, a failed read of the link throws nothing and ends as an empty
  // string.
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

// Makes the folder on the first call and returns the same one afterwards. A failure returns an
// empty string and is not remembered, so the next call tries again.
std::string PlatformTempDir() {
  std::lock_guard<std::mutex> lock(tempMutex);
  if (!tempDir.empty()) return tempDir;
  const std::string base = TempBase();
  // The owner's process id in the name tells a folder left by a killed run
  // from the folder of a game still running.
  std::string pattern = base + "/vatterbine-" + std::to_string(::getpid()) + "-XXXXXX";
  // mkdtemp fills in the X's inside pattern itself, so the result has to be copied before pattern
  // goes away.
  if (char* made = mkdtemp(pattern.data()))
    tempDir = made;
  else
    std::fprintf(stderr, "vatterbine: cannot make a temporary folder in %s\n", PrintableText(base).c_str());
  return tempDir;
}

void PlatformRemoveTempDir() {
  std::lock_guard<std::mutex> lock(tempMutex);
  if (tempDir.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(tempDir, ec);
  // Cleared even when the removal failed; a later PlatformTempDir then makes a new folder.
  tempDir.clear();
}

// Returns how many folders were really removed, 0 also when the base cannot be read.
int PlatformRemoveStaleTempDirs() {
  const std::string base = TempBase();
  DIR* dir = ::opendir(base.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    pid_t pid = 0;
    if (!IsPrivateTempName(entry->d_name, &pid) || pid == ::getpid() || ProcessRunning(pid)) continue;
    const std::string folder = base + "/" + entry->d_name;
    struct stat st;
    // lstat does not follow a symbolic link, so a link with a matching name is passed over, as is
    // another user's folder.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
    // What a killed run leaves inside are the data loader's plain copies; a
    // folder holding anything else is not touched.
    if (DIR* inner = ::opendir(folder.c_str())) {
      std::vector<std::string> files;
      bool onlyFiles = true;
      while (const dirent* e = ::readdir(inner)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat fst;
        if (::lstat((folder + "/" + name).c_str(), &fst) != 0 || !S_ISREG(fst.st_mode)) onlyFiles = false;
        // Names are only collected here; deleting waits until the whole folder has been looked at,
        // so one subfolder or link leaves every file in place.
        files.push_back(name);
      }
      ::closedir(inner);
      if (!onlyFiles) continue;
      for (const std::string& f : files) ::unlink((folder + "/" + f).c_str());
    }
    // rmdir takes only an empty folder: if a file could not be unlinked, the folder stays and is
    // not counted.
    if (::rmdir(folder.c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}
