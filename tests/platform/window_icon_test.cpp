#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/harness.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

fs::path Folder() {
  fs::path dir = fs::temp_directory_path() / ("vatt-icon-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

fs::path Write(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
  return p;
}

}  // namespace

// The icon file comes from the installation and may be anything: whatever it
// holds, the answer is "not set" and nothing breaks (the sanitizers watch the
// reads). Without a window no icon is set even from a good file.
TEST(WindowIcon, AnyFileWithoutAWindowOrNotAPictureIsRefusedSafely) {
  const fs::path dir = Folder();
  const std::vector<uint8_t> rgb(16 * 16 * 3, 200);
  const fs::path good = dir / "good.png";
  ASSERT_EQ(WritePng(good.string(), rgb.data(), 16, 16), 1);
  const std::string png = Bytes(good);
  std::string huge = png;
  huge[16] = 0x7F;  // a width of about two thousand million pixels in the header

  const fs::path cases[] = {
      dir / "missing.png",
      Write(dir / "empty.png", ""),
      Write(dir / "text.png", "not a picture at all"),
      Write(dir / "cut.png", png.substr(0, png.size() / 2)),
      Write(dir / "huge.png", huge),
      good,
  };
  for (const fs::path& p : cases) EXPECT_EQ(PlatformSetWindowIcon(p.string()), 0) << p;
  fs::remove_all(dir);
}
