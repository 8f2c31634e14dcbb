// The unit test programs leave nothing in the temporary folder: after each
// suite the suite's own folders are removed (and, in the game's tests, the
// game's private temporary folder: game_hooks_env.cpp).
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <mutex>
#include <set>

namespace testtemp {
namespace {

std::mutex suiteMutex;
std::set<std::filesystem::path> suiteFolders;

class RemoveAfterSuite : public ::testing::EmptyTestEventListener {
 public:
  void OnTestSuiteEnd(const ::testing::TestSuite&) override {
    std::lock_guard<std::mutex> lock(suiteMutex);
    for (const auto& folder : suiteFolders) {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    }
    suiteFolders.clear();
  }
};

[[maybe_unused]] const bool kListening = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new RemoveAfterSuite);
  return true;
}();

}  // namespace

std::filesystem::path SuiteFolder(const std::string& prefix) {
  std::filesystem::path folder = Base() / (prefix + "-" + std::to_string(::getpid()));
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::lock_guard<std::mutex> lock(suiteMutex);
  suiteFolders.insert(folder);
  return folder;
}

}  // namespace testtemp
