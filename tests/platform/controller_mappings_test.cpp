// A player's own controller mappings: the file in the configuration folder
// and the one SDL_GAMECONTROLLERCONFIG_FILE names make a pad SDL does not
// know into a game controller with the buttons where the mapping puts them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/joystick_source.h"

namespace {

class ControllerMappings : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) / ("vatt_mappings_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "vatterbine");
    const char* old = std::getenv("XDG_CONFIG_HOME");
    oldConfig_ = old ? old : "";
    hadConfig_ = old != nullptr;
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    unsetenv("SDL_GAMECONTROLLERCONFIG_FILE");
    // The simulated pad's GUID, from a run without mappings.
    ASSERT_EQ(JoystickSourceInit(), 1);
    const int32_t handle = JoystickSourceAttachVirtual(false);
    ASSERT_GE(handle, 0);
    guid_ = JoystickSourceVirtualGuid(handle);
    JoystickSourceShutdown();
    ASSERT_FALSE(guid_.empty());
  }
  void TearDown() override {
    JoystickSourceShutdown();
    unsetenv("SDL_GAMECONTROLLERCONFIG_FILE");
    if (hadConfig_) {
      setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void WriteMapping(const std::filesystem::path& path, const char* buttons) {
    std::ofstream(path) << "# a pad of the player's own\n"
                        << guid_ << ",Test Pad," << buttons << ",leftx:a0,lefty:a1,platform:Linux,\n";
  }
  // Starts the controllers, attaches the pad, presses its first raw button
  // and returns the buttons the game sees.
  uint32_t PadBitsForFirstButton() {
    EXPECT_EQ(JoystickSourceInit(), 1);
    const int32_t handle = JoystickSourceAttachVirtual(false);
    EXPECT_GE(handle, 0);
    const bool buttons[4] = {true, false, false, false};
    JoystickSourceSetVirtual(handle, 0, 0, buttons, 0, 0);
    JoystickSourceRefresh(true);
    JoystickState state;
    EXPECT_EQ(JoystickSourceRead(0, &state), 1);
    JoystickSourceShutdown();
    return state.pad;
  }
  std::filesystem::path dir_;
  std::string oldConfig_;
  bool hadConfig_ = false;
  std::string guid_;
};

}  // namespace

TEST_F(ControllerMappings, WithoutAMappingThePadIsAPlainJoystick) { EXPECT_EQ(PadBitsForFirstButton(), 1u << kPadA); }

TEST_F(ControllerMappings, TheFileInTheConfigurationFolderIsRead) {
  WriteMapping(dir_ / "vatterbine" / "gamecontrollerdb.txt", "a:b1,b:b0,x:b2,y:b3");
  EXPECT_EQ(PadBitsForFirstButton(), 1u << kPadB);
}

TEST_F(ControllerMappings, TheFileSdlIsToldOfIsRead) {
  const std::filesystem::path path = dir_ / "elsewhere.txt";
  WriteMapping(path, "a:b1,b:b2,x:b3,start:b0");
  setenv("SDL_GAMECONTROLLERCONFIG_FILE", path.c_str(), 1);
  EXPECT_EQ(PadBitsForFirstButton(), 1u << kPadStart);
}

TEST_F(ControllerMappings, AnUnreadableFileLeavesTheDefaults) {
  // Folders where the files should be: they cannot be read as mappings.
  std::filesystem::create_directories(dir_ / "vatterbine" / "gamecontrollerdb.txt");
  EXPECT_EQ(PadBitsForFirstButton(), 1u << kPadA);
  setenv("SDL_GAMECONTROLLERCONFIG_FILE", dir_.c_str(), 1);
  EXPECT_EQ(PadBitsForFirstButton(), 1u << kPadA);
}
