// Scratch folders of the tests, in the system's temporary folder (TMPDIR
// when it is set), so that parallel runs and other users' runs never meet.
#pragma once

#include <stdlib.h>  // mkdtemp

#include <filesystem>
#include <string>
#include <system_error>

namespace testtemp {

// The system's temporary folder.
inline std::filesystem::path Base() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  return ec || base.empty() ? std::filesystem::path("/tmp") : base;
}

// A new folder named PREFIX-XXXXXX in it (unique however many processes make
// one at once), which the caller removes; empty when none can be made.
inline std::string MakeFolder(const std::string& prefix) {
  std::string pattern = (Base() / (prefix + "-XXXXXX")).string();
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

// The folder PREFIX-<process id> in it, made when missing, for a suite's
// files; it goes, with what is in it, when the running suite ends (as does
// the game's private temporary folder). Only in the unit test program.
std::filesystem::path SuiteFolder(const std::string& prefix);

}  // namespace testtemp
