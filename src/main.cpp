// The game's entry point: the command line, the platform, start-up, the main
// flow, shutdown.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/app_options.h"
#include "app/main_frame.h"
#include "app/run_game.h"
#include "platform/harness.h"
#include "platform/platform.h"

namespace {

const char kUsage[] =
    "usage: vatterbine [--window] [--scale N] [--data DIR] [--config FILE]\n"
    "                  [--headless] [--virtual-clock] [--script FILE] [--trace]\n"
    "                  [--frames N] [--dump-frames DIR] [--screenshot N:FILE.png]\n"
    "                  [--audio-capture FILE.wav] [--timedemo] [--help] [--version]\n";

bool ParseNumber(const char* text, int64_t lo, int64_t* out) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (!text[0] || *end != '\0' || v < lo) return false;
  *out = v;
  return true;
}

std::string Absolute(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? path : p.string();
}

std::string FindDataDir(const std::string& given) {
  std::error_code ec;
  if (!given.empty()) return Absolute(given);
  if (std::filesystem::is_directory("data", ec)) return Absolute("data");
  return VATT_DATA_INSTALL_DIR;
}

}  // namespace

int main(int argc, char** argv) {
  PlatformOptions platform;
  HarnessOptions harness;
  std::string dataDir, configPath;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "vatterbine: %s needs a value\n%s", name, kUsage);
        std::exit(2);
      }
      return argv[++i];
    };
    int64_t n = 0;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("vatterbine %s\n", VATT_VERSION);
      return 0;
    } else if (a == "--window") {
      platform.window = true;
    } else if (a == "--scale") {
      if (!ParseNumber(value("--scale"), 1, &n) || n > 8) {
        std::fprintf(stderr, "vatterbine: --scale takes 1 to 8\n");
        return 2;
      }
      platform.scale = static_cast<int>(n);
    } else if (a == "--data") {
      dataDir = value("--data");
    } else if (a == "--config") {
      configPath = value("--config");
    } else if (a == "--headless") {
      platform.headless = true;
    } else if (a == "--virtual-clock") {
      platform.virtualClock = true;
    } else if (a == "--script") {
      harness.scriptPath = value("--script");
    } else if (a == "--trace") {
      harness.trace = true;
    } else if (a == "--frames") {
      if (!ParseNumber(value("--frames"), 0, &n)) {
        std::fprintf(stderr, "vatterbine: --frames takes a number\n");
        return 2;
      }
      harness.frameLimit = n;
    } else if (a == "--dump-frames") {
      harness.dumpDir = value("--dump-frames");
    } else if (a == "--screenshot") {
      const std::string v = value("--screenshot");
      const size_t colon = v.find(':');
      if (colon == std::string::npos || !ParseNumber(v.substr(0, colon).c_str(), 1, &n) || colon + 1 >= v.size()) {
        std::fprintf(stderr, "vatterbine: --screenshot takes N:FILE.png\n");
        return 2;
      }
      harness.screenshotFrame = n;
      harness.screenshotPath = v.substr(colon + 1);
    } else if (a == "--audio-capture") {
      harness.audioCapturePath = value("--audio-capture");
    } else if (a == "--timedemo") {
      harness.timedemo = true;
    } else {
      std::fprintf(stderr, "vatterbine: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  if (harness.timedemo) {
    // As fast as the machine allows: no real waits, no window.
    platform.virtualClock = true;
    platform.headless = true;
  }
  // Paths given on the command line are taken before the game enters its data
  // folder.
  appOptions.dataDir = FindDataDir(dataDir);
  appOptions.configPath = configPath.empty() ? PlatformDefaultConfigPath() : Absolute(configPath);
  if (!harness.scriptPath.empty()) harness.scriptPath = Absolute(harness.scriptPath);
  if (!harness.dumpDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(harness.dumpDir, ec);
    harness.dumpDir = Absolute(harness.dumpDir);
  }
  if (!harness.screenshotPath.empty()) harness.screenshotPath = Absolute(harness.screenshotPath);
  if (!harness.audioCapturePath.empty()) harness.audioCapturePath = Absolute(harness.audioCapturePath);

  if (!PlatformInit(platform)) return 0;  // no display: end at once, as the game always did
  if (!HarnessInit(harness)) {
    PlatformQuit();
    return 2;
  }
  RunGame();
  return 0;
}
