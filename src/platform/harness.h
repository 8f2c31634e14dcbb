// The test harness: scripted input, the event trace, frame dumps and the
// counting of presented frames. Scripts are driven by presented frames: every
// PlatformPresent lets the script run until its next wait.
#pragma once

#include <cstdint>
#include <string>

struct HarnessOptions {
  std::string scriptPath;
  bool trace = false;
  int64_t frameLimit = -1;  // --frames N: leave after N presented frames
  std::string dumpDir;      // --dump-frames DIR
  int64_t screenshotFrame = -1;
  std::string screenshotPath;  // --screenshot N:FILE.png
  std::string audioCapturePath;
  bool timedemo = false;
};

// Loads the script (if any). Returns 1, or 0 with a message on standard error.
int HarnessInit(const HarnessOptions& options);
void HarnessShutdown();
const HarnessOptions& HarnessGetOptions();

// One line of the trace: printed on standard output with --trace, and always
// remembered for the script's wait-for. printf-style.
void HarnessTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Called by PlatformPresent after each presented frame: counts it, writes the
// dump and the screenshot, runs the script. Returns the number of frames
// presented so far.
int64_t HarnessFramePresented();
// Called once a refresh by a loop that waits while the game stands still
// (another application in front): the script goes on, counting these
// refreshes as frames, though nothing is presented.
void HarnessWaitingRefresh();
int64_t HarnessFrameCount();
// The exit code the run ends with: 3 once a script's wait-for gave up (its
// event did not come within its frames), else `code`.
int HarnessExitCode(int code);

// Held keys injected by the script (key, hold, release).
bool HarnessKeyHeld(int32_t vk);

// The script's `moves` letters for the play loop's idle-frame direction reads.
// Returns 1 when the script supplies this read (dx, dy set, perhaps both 0),
// 0 when no scripted moves are pending (read the devices instead).
// blocksMoving: the stage's movers or flyers hold an entry.
int HarnessDirectionRead(bool blocksMoving, int32_t* dx, int32_t* dy);
// The attempt the moves were for has ended (cleared, or left through the
// pause menu): letters left over are dropped and the script goes on.
void HarnessEndMoves();

// Writes a 640x480 RGB picture as PNG. Returns 1 on success.
int WritePng(const std::string& path, const uint8_t* rgb, int width, int height);
