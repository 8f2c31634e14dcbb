// The game's entry point: the command line, the platform, start-up, the main
// flow, shutdown.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/game_help.h"
#include "app/run_game.h"
#include "game/app_options.h"
#include "help/printable_text.h"
#include "platform/harness.h"
#include "platform/platform.h"

namespace {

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

// The installed data folder is looked for beside the program first, so an
// installed tree moved as a whole (another prefix, a DESTDIR) still plays.
std::string FindDataDir(const std::string& given) {
  std::error_code ec;
  if (!given.empty()) return Absolute(given);
  if (std::filesystem::is_directory("data", ec)) return Absolute("data");
  const std::string programDir = PlatformProgramDir();
  if (!programDir.empty()) {
    const std::filesystem::path installed =
        (std::filesystem::path(programDir) / VATT_DATA_FROM_BINDIR).lexically_normal();
    if (std::filesystem::is_directory(installed, ec)) return installed.string();
  }
  return VATT_DATA_INSTALL_DIR;
}

// The icon the window shows: the installed one beside the program, else the
// one a build made beside it.
std::string FindWindowIcon() {
  const std::string programDir = PlatformProgramDir();
  if (programDir.empty()) return std::string();
  const std::string icon = std::string("hicolor/64x64/apps/") + VATT_APP_ID + ".png";
  std::error_code ec;
  for (const std::filesystem::path& p : {std::filesystem::path(programDir) / VATT_ICONS_FROM_BINDIR / icon,
                                         std::filesystem::path(programDir) / "icons" / icon}) {
    if (std::filesystem::is_regular_file(p, ec)) return p.lexically_normal().string();
  }
  return std::string();
}

// The harness's files, named on the command line, taken from where it was
// given (the game enters its data folder); the dump folder made.
void AbsoluteHarnessPaths(HarnessOptions& harness) {
  if (!harness.scriptPath.empty()) harness.scriptPath = Absolute(harness.scriptPath);
  if (!harness.dumpDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(harness.dumpDir, ec);
    harness.dumpDir = Absolute(harness.dumpDir);
  }
  if (!harness.screenshotPath.empty()) harness.screenshotPath = Absolute(harness.screenshotPath);
  if (!harness.audioCapturePath.empty()) harness.audioCapturePath = Absolute(harness.audioCapturePath);
}

}  // namespace

int main(int argc, char** argv) {
  PlatformOptions platform;
  HarnessOptions harness;
  std::string dataDir, configPath;
  const std::string usage = FormatUsage(GameHelp());
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (!FindOption(GameHelp(), a)) {
      std::fprintf(stderr, "vatterbine: unknown option %s\n%s", PrintableText(a).c_str(), usage.c_str());
      return 2;
    }
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "vatterbine: %s needs a value\n%s", name, usage.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    int64_t n = 0;
    if (a == "--help" || a == "-h") {
      std::fputs(FormatHelp(GameHelp()).c_str(), stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("%s\n", FormatVersion(GameHelp()).c_str());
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
      // In the table but not handled here: a fault of this build, said plainly.
      std::fprintf(stderr, "vatterbine: option %s is not handled\n", PrintableText(a).c_str());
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
  AppOptions options;
  options.dataDir = FindDataDir(dataDir);
  options.configPath = configPath.empty() ? PlatformDefaultConfigPath() : Absolute(configPath);
  AbsoluteHarnessPaths(harness);

  platform.appId = VATT_APP_ID;
  if (!PlatformInit(platform)) return 0;  // no display: end at once, as the game always did
  const std::string icon = FindWindowIcon();
  if (!icon.empty()) PlatformSetWindowIcon(icon);
  if (!HarnessInit(harness)) {
    PlatformQuit();
    return 2;
  }
  RunGame(options);
  return 0;
}
