// The script harness over any text: a script it cannot do is refused with a
// message, never a crash or an overflow; a script it takes runs for a bounded
// number of frames (trace lines printed as it goes), its keys, moves and waits
// taken as the game would take them.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../temp_folder.h"
#include "platform/harness.h"
#include "platform/platform.h"

namespace {

std::string path;  // the file the input goes through

void RemoveFile() { std::remove(path.c_str()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  path = (testtemp::Base() / ("vatt-fuzz-script-" + std::to_string(::getpid()) + ".txt")).string();
  std::atexit(RemoveFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  HarnessOptions options;
  options.scriptPath = path;
  if (!HarnessInit(options)) return 0;
  static const char* const kEvents[] = {"menu title", "stage-start 1", "play-result 0 steps=3 time=90", "exit 0"};
  PlatformEvent event;
  for (int frame = 0; frame < 300; ++frame) {
    HarnessTrace("%s", kEvents[frame % 4]);
    int32_t dx = 0, dy = 0;
    HarnessDirectionRead(frame % 3 == 0, &dx, &dy);
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1) std::abort();
    HarnessKeyHeld(VK_RETURN);
    HarnessFramePresented();
    while (PlatformPollEvent(&event)) {}
  }
  HarnessEndMoves();
  HarnessInit(HarnessOptions{});
  return 0;
}
