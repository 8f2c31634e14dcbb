// The game itself, run headless under the virtual clock with its output
// captured: music where music plays, an effect where a key triggered one, and
// the same sound on every run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "sound_test_util.h"

using namespace soundtest;

namespace {

std::vector<int16_t> ReadCapture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2)
    samples.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
  return samples;
}

class CaptureRun : public testing::Test {
 protected:
  void SetUp() override {
    game = std::string(VATT_BINARY_DIR) + "/vatterbine";
    data = std::string(VATT_BINARY_DIR) + "/data";
    struct stat st;
    if (stat(game.c_str(), &st) != 0 || stat((data + "/Vatt_dat.afl").c_str(), &st) != 0)
      GTEST_SKIP() << "the game or its data set is not built";
  }
  // Runs the game on a script; returns the captured samples.
  std::vector<int16_t> Run(const std::string& settings, const std::string& script, const std::string& tag) {
    std::string config = dir.File(tag + ".ini", std::vector<uint8_t>(settings.begin(), settings.end()));
    std::string scriptPath = dir.File(tag + ".txt", std::vector<uint8_t>(script.begin(), script.end()));
    std::string capture = dir.path + "/" + tag + ".wav";
    std::string command = "'" + game + "' --headless --virtual-clock --data '" + data + "' --config '" + config +
                          "' --script '" + scriptPath + "' --audio-capture '" + capture + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadCapture(capture);
  }
  TempDir dir;
  std::string game, data;
};

TEST_F(CaptureRun, MusicPlaysAndAKeyAddsItsEffect) {
  const std::pair<const char*, const char*> modes[] = {
      {"WAV", "[system]\nBGMMode=2\nsasamimode=3\n"},
      {"MIDI", "[system]\nBGMMode=0\nsasamimode=-1\n"},
  };
  for (const auto& [mode, settings] : modes) {
    SCOPED_TRACE(mode);
    std::string tag = mode;
    std::vector<int16_t> quiet = Run(settings, "wait-for menu title\nwait 20\nwait 40\nquit\n", tag + "-quiet");
    std::vector<int16_t> keyed = Run(settings, "wait-for menu title\nwait 20\nkey Down\nwait 40\nquit\n", tag + "-key");
    std::vector<int16_t> again =
        Run(settings, "wait-for menu title\nwait 20\nkey Down\nwait 40\nquit\n", tag + "-again");
    ASSERT_GT(quiet.size(), 44100u * 2);
    EXPECT_GT(Rms(quiet), 300.0);  // the title music
    EXPECT_TRUE(keyed == again);   // the same run, the same sound
    // Both runs are alike up to the key; the difference is the effect alone.
    size_t n = std::min(quiet.size(), keyed.size());
    size_t first = 0;
    while (first < n && quiet[first] == keyed[first]) ++first;
    ASSERT_LT(first, n) << "the key played no effect";
    std::vector<int16_t> difference;
    for (size_t i = first; i < std::min(n, first + 44100); ++i)
      difference.push_back(static_cast<int16_t>(std::clamp(keyed[i] - quiet[i], -32768, 32767)));
    EXPECT_GT(Rms(difference), 300.0);
    EXPECT_GT(first, 44100u * 2);  // after the logo, in the title menu
  }
}

}  // namespace
