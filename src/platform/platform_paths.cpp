// Per-user folders and the private temporary folder.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace {

std::string EnvOr(const char* name, const std::string& fallbackBelowHome) {
  const char* value = std::getenv(name);
  if (value && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  std::string base = (home && home[0]) ? home : ".";
  return base + "/" + fallbackBelowHome;
}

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

std::string PlatformTempDir() {
  std::lock_guard<std::mutex> lock(tempMutex);
  if (!tempDir.empty()) return tempDir;
  std::error_code ec;
  std::string base = std::filesystem::temp_directory_path(ec).string();
  if (ec || base.empty()) base = "/tmp";
  std::string pattern = base + "/vatterbine-XXXXXX";
  if (char* made = mkdtemp(pattern.data()))
    tempDir = made;
  else
    std::fprintf(stderr, "vatterbine: cannot make a temporary folder in %s\n", base.c_str());
  return tempDir;
}

void PlatformRemoveTempDir() {
  std::lock_guard<std::mutex> lock(tempMutex);
  if (tempDir.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(tempDir, ec);
  tempDir.clear();
}
