#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/settings_store.h"

namespace {

std::string TempPath(const char* name) {
  const auto dir = std::filesystem::temp_directory_path() / ("vatt-settings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(SettingsStore, SectionsAndKeysIgnoreCase) {
  const std::string path = TempPath("case.ini");
  { std::ofstream(path) << "[SYSTEM]\nbgm_vol=3\n[system]\nScroll = 2\n"; }
  SettingsStore store;
  ASSERT_EQ(store.Load(path), 1);
  EXPECT_EQ(store.GetInt("System", "BGM_Vol", 8), 3);
  EXPECT_EQ(store.GetInt("system", "scroll", 0), 2);
  EXPECT_EQ(store.GetInt("System", "Effect", 1), 1);
}

TEST(SettingsStore, BrokenFileGivesDefaultsAndIsRewritten) {
  const std::string path = TempPath("broken.ini");
  { std::ofstream(path) << "[System]\nBGM=0\nthis is not ini\n"; }
  SettingsStore store;
  EXPECT_EQ(store.Load(path), 0);
  EXPECT_EQ(store.GetInt("System", "BGM", 1), 1);
  store.SetInt("System", "BGM", 1);
  ASSERT_EQ(store.Save(), 1);
  EXPECT_EQ(ReadAll(path), "[System]\nBGM=1\n");
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(SettingsStore, MissingFileIsEmptyAndSaveMakesFolders) {
  const std::string path = TempPath("deeper/and/deeper.ini");
  std::filesystem::remove(path);
  SettingsStore store;
  EXPECT_EQ(store.Load(path), 1);
  store.SetInt("system", "scroll", 4);
  store.SetInt("System", "BGM", 0);
  ASSERT_EQ(store.Save(), 1);
  EXPECT_EQ(ReadAll(path), "[system]\nscroll=4\nBGM=0\n");
}

TEST(SettingsStore, UnparsableNumberFallsBack) {
  const std::string path = TempPath("number.ini");
  { std::ofstream(path) << "[System]\nBGM_Vol=loud\nmaxstage=99999999999\n"; }
  SettingsStore store;
  ASSERT_EQ(store.Load(path), 1);
  EXPECT_EQ(store.GetInt("System", "BGM_Vol", 8), 8);
  EXPECT_EQ(store.GetInt("System", "maxstage", 10), INT32_MAX);
}
