// Scripted input, the event trace and frame capture. The script advances only
// when frames are presented, so with the virtual clock a run is repeatable.
#include "platform/harness.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "help/printable_text.h"
#include "platform/platform.h"
#include "play/move_queue.h"
#include "system/file_replace.h"

namespace {

enum CommandKind {
  kWait,
  kKey,
  kHold,
  kRelease,
  kMoves,
  kWaitFor,
  kScreenshot,
  kFocusLost,
  kFocusGained,
  kLoseDisplay,
  kQuit,
  kMouseMove,
  kMouseDown,
  kMouseUp,
  kWheel,
  kClipboard,
  kWaitFile
};

struct Command {
  CommandKind kind;
  int64_t number = 0;
  int32_t key = 0;
  std::string text;
  int line = 0;
  int32_t x = 0, y = 0;  // mouse-move: the point; mouse-down/up: x is the button; wheel: x the notches
};

HarnessOptions options;
std::vector<Command> script;
size_t next = 0;
int64_t frames = 0;
bool exitRequested = false;

// Blocking state of the command being run.
int64_t waitUntilFrame = -1;
bool waitingForEvent = false;
std::string waitEvent;
int64_t waitForGiveUp = -1;  // the frame at which the awaited event is given up
int64_t waitForFrames = 0;
int waitForLine = 0;
bool scriptFailed = false;
bool waitingForMoves = false;
// wait-file: the file waited for, and when the wait gives up.
std::string waitFile;
std::chrono::steady_clock::time_point waitFileGiveUp;
constexpr auto kWaitFileLimit = std::chrono::minutes(10);

// Where the script's mouse stands (mouse-move) in picture coordinates.
int32_t mouseX = 0, mouseY = 0;

std::vector<int32_t> held;          // keys held by hold/key
std::vector<int32_t> heldOneFrame;  // keys held by `key`, released after a frame
MoveQueue moves;

std::mutex traceMutex;
// Trace lines not yet passed by a wait-for: each wait-for looks from just
// after the line the previous one matched, so an event printed while the
// script was still waiting for frames is not missed.
std::deque<std::string> traceLines;
bool traceMatched = false;

// With the trace lock held: drops lines up to and including the first that
// starts with the awaited event; true if there was one.
bool ConsumeUntilMatch() {
  while (!traceLines.empty()) {
    const bool match = traceLines.front().compare(0, waitEvent.size(), waitEvent) == 0;
    traceLines.pop_front();
    if (match) return true;
  }
  return false;
}

using Clock = std::chrono::steady_clock;
std::vector<uint32_t> workTimes;
Clock::time_point lastPresent;
bool havePresent = false;

int32_t KeyByName(const std::string& name) {
  static const struct {
    const char* name;
    int32_t vk;
  } keys[] = {{"Up", VK_UP},         {"Down", VK_DOWN},   {"Left", VK_LEFT},     {"Right", VK_RIGHT},
              {"Return", VK_RETURN}, {"Space", VK_SPACE}, {"Escape", VK_ESCAPE}, {"KP0", VK_NUMPAD0},
              {"KP2", VK_NUMPAD2},   {"KP4", VK_NUMPAD4}, {"KP6", VK_NUMPAD6},   {"KP8", VK_NUMPAD8}};
  for (const auto& k : keys)
    if (name == k.name) return k.vk;
  return PlatformKeyFromName(name);
}

// What a scripted key holds: the key itself and the modifiers named with it.
void HoldKey(std::vector<int32_t>& list, int32_t code) {
  const int32_t keys[] = {code & kKeyCodeMask, (code & kKeyModShift) ? VK_LSHIFT : 0,
                          (code & kKeyModCtrl) ? VK_LCONTROL : 0, (code & kKeyModAlt) ? VK_LMENU : 0};
  for (int32_t k : keys)
    if (k != 0 && std::find(list.begin(), list.end(), k) == list.end()) list.push_back(k);
}

// A frame count of a script line: digits only, lo to kMaxScriptFrames (a
// count past it would overflow the frame counter or never end).
constexpr int64_t kMaxScriptFrames = 10000000;
constexpr int64_t kDefaultWaitForFrames = 100000;

bool ParseFrames(const std::string& text, int64_t lo, int64_t* out) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  *out = std::strtoll(text.c_str(), nullptr, 10);
  return *out >= lo && *out <= kMaxScriptFrames;
}

// "wait-for EVENT [FRAMES]". EVENT may have several words ("stage-start 1"),
// so a last number is FRAMES only after an event of two words or more
// ("wait-for stage-start 1 600"); a one-word event with a limit is quoted
// ("wait-for "ending" 9000").
bool ParseWaitFor(const std::string& arg, std::string* event, int64_t* limit) {
  *limit = kDefaultWaitForFrames;
  if (!arg.empty() && arg[0] == '"') {
    const size_t close = arg.find('"', 1);
    if (close == std::string::npos || close == 1) return false;
    *event = arg.substr(1, close - 1);
    const size_t rest = arg.find_first_not_of(" \t", close + 1);
    return rest == std::string::npos || ParseFrames(arg.substr(rest), 1, limit);
  }
  *event = arg;
  const size_t lastSpace = arg.find_last_of(" \t");
  if (lastSpace != std::string::npos) {
    const std::string last = arg.substr(lastSpace + 1);
    const std::string before = arg.substr(0, arg.find_last_not_of(" \t", lastSpace) + 1);
    const bool twoWordsBefore = before.find_first_of(" \t") != std::string::npos;
    if (twoWordsBefore && !last.empty() && last.find_first_not_of("0123456789") == std::string::npos) {
      *event = before;
      return ParseFrames(last, 1, limit);
    }
  }
  return !event->empty();
}

// A whole number from lo to hi (an optional minus sign, then digits).
bool ParseInt(const std::string& text, int32_t lo, int32_t hi, int32_t* out) {
  const size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
  if (text.size() <= digits || text.size() > digits + 6 ||
      text.find_first_not_of("0123456789", digits) != std::string::npos)
    return false;
  const long v = std::strtol(text.c_str(), nullptr, 10);
  if (v < lo || v > hi) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

// "left", "middle", "right" (any case) or 1, 2, 3.
int32_t MouseButtonByName(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name == "left" || name == "1") return kMouseLeft;
  if (name == "middle" || name == "2") return kMouseMiddle;
  if (name == "right" || name == "3") return kMouseRight;
  return 0;
}

// The modifiers the script holds, as a mouse event carries them.
int32_t HeldModifiers() {
  return ((HarnessKeyHeld(VK_LSHIFT) || HarnessKeyHeld(VK_RSHIFT)) ? kKeyModShift : 0) |
         ((HarnessKeyHeld(VK_LCONTROL) || HarnessKeyHeld(VK_RCONTROL)) ? kKeyModCtrl : 0) |
         ((HarnessKeyHeld(VK_LMENU) || HarnessKeyHeld(VK_RMENU)) ? kKeyModAlt : 0);
}

bool ParseScript(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "vatterbine: cannot read the script %s\n", PrintableText(path).c_str());
    return false;
  }
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string verb, arg;
    if (!(words >> verb)) continue;
    std::getline(words >> std::ws, arg);
    while (!arg.empty() && (arg.back() == ' ' || arg.back() == '\t' || arg.back() == '\r')) arg.pop_back();
    Command c{};
    c.line = lineNumber;
    c.text = arg;
    bool ok = true;
    if (verb == "wait") {
      c.kind = kWait;
      ok = ParseFrames(arg, 0, &c.number);
    } else if (verb == "key" || verb == "hold" || verb == "release") {
      c.kind = verb == "key" ? kKey : verb == "hold" ? kHold : kRelease;
      c.key = KeyByName(arg);
      ok = c.key != 0;
    } else if (verb == "moves") {
      c.kind = kMoves;
    } else if (verb == "wait-for") {
      c.kind = kWaitFor;
      ok = ParseWaitFor(arg, &c.text, &c.number);
    } else if (verb == "screenshot") {
      c.kind = kScreenshot;
      ok = !arg.empty();
      // A relative name is taken from the folder the game was started in, as
      // --screenshot's is, never from the data folder the game runs in: that
      // one may be the installed data, which nothing may write into.
      std::error_code ec;
      if (ok) c.text = std::filesystem::absolute(arg, ec).string();
      if (ec) c.text = arg;
    } else if (verb == "wait-file") {
      c.kind = kWaitFile;
      ok = !arg.empty();
    } else if (verb == "focus-lost") {
      c.kind = kFocusLost;
    } else if (verb == "focus-gained") {
      c.kind = kFocusGained;
    } else if (verb == "lose-display") {
      c.kind = kLoseDisplay;
    } else if (verb == "quit") {
      c.kind = kQuit;
    } else if (verb == "mouse-move") {
      // Picture coordinates; points off the picture (on the bars) may be given.
      c.kind = kMouseMove;
      std::istringstream xy(arg);
      std::string xs, ys, extra;
      xy >> xs >> ys >> extra;
      ok = extra.empty() && ParseInt(xs, -10000, 10000, &c.x) && ParseInt(ys, -10000, 10000, &c.y);
    } else if (verb == "mouse-down" || verb == "mouse-up") {
      c.kind = verb == "mouse-down" ? kMouseDown : kMouseUp;
      c.x = MouseButtonByName(arg);
      ok = c.x != 0;
    } else if (verb == "clipboard") {
      c.kind = kClipboard;
    } else if (verb == "clipboard-file") {
      // A file's whole text, for what a line cannot hold (several lines, a
      // '#'), named from the folder the game was started in.
      c.kind = kClipboard;
      std::ifstream text(arg, std::ios::binary);
      std::ostringstream whole;
      whole << text.rdbuf();
      ok = !arg.empty() && static_cast<bool>(text);
      c.text = whole.str();
    } else if (verb == "wheel") {
      c.kind = kWheel;
      ok = ParseInt(arg, -100, 100, &c.x) && c.x != 0;
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "vatterbine: %s:%d: cannot understand \"%s\"\n", PrintableText(path).c_str(), lineNumber,
                   PrintableText(line).c_str());
      return false;
    }
    script.push_back(c);
  }
  return true;
}

void Screenshot(const std::string& path) {
  if (!WritePng(path, PlatformLastFrameRgb(), 640, 480)) return;
}

// Runs script commands until one has to wait for frames, an event or moves.
void RunScript() {
  for (;;) {
    if (waitUntilFrame >= 0) {
      if (frames < waitUntilFrame) return;
      waitUntilFrame = -1;
    }
    if (waitingForEvent) {
      std::lock_guard<std::mutex> lock(traceMutex);
      if (!traceMatched) return;
      waitingForEvent = false;
    }
    if (waitingForMoves) {
      if (!moves.Empty()) return;
      waitingForMoves = false;
    }
    if (!waitFile.empty()) {
      // Real time, whatever the clock: another process makes the file.
      if (::access(waitFile.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < waitFileGiveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return;
      }
      if (::access(waitFile.c_str(), F_OK) != 0) {
        std::fprintf(stderr, "vatterbine: %s: no file %s came\n", PrintableText(options.scriptPath).c_str(),
                     PrintableText(waitFile).c_str());
        scriptFailed = true;
        next = script.size();
        exitRequested = true;
        PlatformPushEvent(PlatformEvent{kEventQuit, 0});
      }
      waitFile.clear();
    }
    if (next >= script.size()) return;
    const Command& c = script[next++];
    switch (c.kind) {
      case kWait: waitUntilFrame = frames + c.number; break;
      case kKey:
        PlatformPushEvent(PlatformEvent{kEventKeyDown, c.key});
        HoldKey(heldOneFrame, c.key);
        waitUntilFrame = frames + 1;  // the key stays held for one presented frame
        break;
      case kHold: HoldKey(held, c.key); break;
      case kRelease: {
        std::vector<int32_t> released;
        HoldKey(released, c.key);
        for (int32_t k : released) held.erase(std::remove(held.begin(), held.end(), k), held.end());
        break;
      }
      case kMoves:
        moves.Append(c.text);
        waitingForMoves = true;
        break;
      case kWaitFor: {
        std::lock_guard<std::mutex> lock(traceMutex);
        waitForGiveUp = frames + c.number;
        waitForFrames = c.number;
        waitForLine = c.line;
        waitEvent = c.text;
        traceMatched = ConsumeUntilMatch();
        waitingForEvent = true;
        break;
      }
      case kScreenshot: Screenshot(c.text); break;
      case kFocusLost: PlatformPushEvent(PlatformEvent{kEventFocusLost, 0}); break;
      case kFocusGained: PlatformPushEvent(PlatformEvent{kEventFocusGained, 0}); break;
      case kLoseDisplay: PlatformForceDisplayLoss(); break;
      case kQuit:
        PlatformPushEvent(PlatformEvent{kEventQuit, 0});
        exitRequested = true;
        break;
      case kMouseMove:
        mouseX = c.x;
        mouseY = c.y;
        PlatformPushEvent(PlatformEvent{kEventMouseMove, HeldModifiers(), mouseX, mouseY, 0, 0});
        break;
      case kMouseDown:
      case kMouseUp:
        PlatformPushEvent(PlatformEvent{c.kind == kMouseDown ? kEventMouseDown : kEventMouseUp, HeldModifiers(), mouseX,
                                        mouseY, c.x, 0});
        break;
      case kWheel: PlatformPushEvent(PlatformEvent{kEventMouseWheel, HeldModifiers(), mouseX, mouseY, 0, c.x}); break;
      case kClipboard: PlatformSetClipboardText(c.text); break;
      case kWaitFile:
        waitFile = c.text;
        waitFileGiveUp = std::chrono::steady_clock::now() + kWaitFileLimit;
        break;
    }
  }
}

}  // namespace

namespace {

// For the tests that stop the game at every step of a file's replacing:
// VATT_FILE_STEPS=trace prints a trace line before each flush and rename,
// VATT_FILE_STEPS=kill:N ends the process with SIGKILL at the N-th.
int64_t fileStepKillAt = 0;
int64_t fileStepCount = 0;

void FileStep(const char* step, const std::string& path) {
  ++fileStepCount;
  if (fileStepKillAt == 0) {
    HarnessTrace("file-step %lld %s %s", static_cast<long long>(fileStepCount), step, PrintableText(path).c_str());
  } else if (fileStepCount == fileStepKillAt) {
    std::fflush(stdout);
    ::raise(SIGKILL);
  }
}

void SetUpFileSteps() {
  const char* steps = std::getenv("VATT_FILE_STEPS");
  if (steps == nullptr) return;
  const std::string s = steps;
  fileStepCount = 0;
  fileStepKillAt = s.rfind("kill:", 0) == 0 ? std::atoll(s.c_str() + 5) : 0;
  if (s == "trace" || fileStepKillAt > 0) SetReplaceStepHook(FileStep);
}

}  // namespace

int HarnessInit(const HarnessOptions& opts) {
  options = opts;
  SetUpFileSteps();
  script.clear();
  next = 0;
  frames = 0;
  exitRequested = false;
  waitUntilFrame = -1;
  waitingForEvent = false;
  waitingForMoves = false;
  waitFile.clear();
  scriptFailed = false;
  held.clear();
  heldOneFrame.clear();
  moves.Clear();
  mouseX = mouseY = 0;
  {
    std::lock_guard<std::mutex> lock(traceMutex);
    traceLines.clear();
    traceMatched = false;
  }
  if (!options.scriptPath.empty() && !ParseScript(options.scriptPath)) return 0;
  RunScript();  // commands before the first wait take effect at once
  return 1;
}

void HarnessShutdown() {
  if (options.timedemo) {
    std::vector<uint32_t> sorted = workTimes;
    std::sort(sorted.begin(), sorted.end());
    const uint32_t median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    const uint32_t p99 = sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    std::printf("timedemo frames=%lld median_us=%u p99_us=%u\n", static_cast<long long>(frames), median, p99);
    std::fflush(stdout);
    options.timedemo = false;
  }
}

const HarnessOptions& HarnessGetOptions() { return options; }

void HarnessTrace(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  std::lock_guard<std::mutex> lock(traceMutex);
  if (options.trace) {
    std::fputs(buffer, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  if (script.empty()) return;
  traceLines.emplace_back(buffer);
  if (waitingForEvent && !traceMatched) traceMatched = ConsumeUntilMatch();
  // A run that never waits for events keeps only a bounded tail.
  if (traceLines.size() > 4096) traceLines.pop_front();
}

namespace {

// What every frame (presented, or a refresh of a loop that waits while the
// game stands still) does for the script: a one-frame key is let go, the
// script runs on, and a limit reached ends the run.
void AfterFrame() {
  if (waitUntilFrame >= 0 && frames >= waitUntilFrame) heldOneFrame.clear();
  RunScript();
  if (waitingForEvent && frames >= waitForGiveUp && !exitRequested) {
    std::lock_guard<std::mutex> lock(traceMutex);
    if (!traceMatched) {
      // The event never came: the run ends (exit 3) instead of waiting on.
      std::fprintf(stderr, "vatterbine: %s:%d: no trace line \"%s\" within %lld frames\n",
                   PrintableText(options.scriptPath).c_str(), waitForLine, PrintableText(waitEvent).c_str(),
                   static_cast<long long>(waitForFrames));
      scriptFailed = true;
      waitingForEvent = false;
      next = script.size();
      exitRequested = true;
      PlatformPushEvent(PlatformEvent{kEventQuit, 0});
    }
  }
  if (options.frameLimit >= 0 && frames >= options.frameLimit && !exitRequested) {
    exitRequested = true;
    PlatformPushEvent(PlatformEvent{kEventQuit, 0});
  }
}

}  // namespace

int64_t HarnessFramePresented() {
  ++frames;
  const Clock::time_point now = Clock::now();
  if (options.timedemo && havePresent)
    workTimes.push_back(
        static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now - lastPresent).count()));
  havePresent = true;
  lastPresent = now;
  if (!options.dumpDir.empty()) {
    char name[64];
    std::snprintf(name, sizeof name, "/frame_%06lld.png", static_cast<long long>(frames));
    WritePng(options.dumpDir + name, PlatformLastFrameRgb(), 640, 480);
  }
  if (frames == options.screenshotFrame && !options.screenshotPath.empty())
    WritePng(options.screenshotPath, PlatformLastFrameRgb(), 640, 480);
  AfterFrame();
  return frames;
}

void HarnessWaitingRefresh() {
  ++frames;
  AfterFrame();
}

int64_t HarnessFrameCount() { return frames; }

int HarnessExitCode(int code) { return scriptFailed ? 3 : code; }

bool HarnessKeyHeld(int32_t vk) {
  vk &= kKeyCodeMask;
  return std::find(held.begin(), held.end(), vk) != held.end() ||
         std::find(heldOneFrame.begin(), heldOneFrame.end(), vk) != heldOneFrame.end();
}

int HarnessDirectionRead(bool blocksMoving, int32_t* dx, int32_t* dy) { return moves.Take(blocksMoving, dx, dy); }

void HarnessEndMoves() { moves.Clear(); }
