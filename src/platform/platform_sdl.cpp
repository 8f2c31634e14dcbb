// Window, events, keyboard state, presenting and message boxes over SDL2.
#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/surface.h"

namespace {

PlatformOptions options;
bool videoUp = false;
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;     // ARGB8888, for a ramp that changes colours
SDL_Texture* texture565 = nullptr;  // the picture as it is, at full brightness
bool rampIsIdentity = true;
bool fullscreen = true;
bool minimised = false;
std::atomic<bool> forcedLoss{false};

std::deque<PlatformEvent> injected;  // main thread only

// Gamma: the ramp as last set (any thread) and the colour table built from it
// on the main thread.
std::mutex rampMutex;
uint16_t pendingRamp[768];
std::atomic<bool> rampDirty{true};
std::vector<uint32_t> colourTable(65536);  // 5-6-5 pixel -> 0x00RRGGBB

std::vector<uint16_t> lastFrame(640 * 480);
std::vector<uint8_t> lastRgb(640 * 480 * 3);
bool lastRgbValid = false;
bool havePresented = false;

void InitRamp() {
  for (int i = 0; i < 256; ++i)
    pendingRamp[i] = pendingRamp[256 + i] = pendingRamp[512 + i] = static_cast<uint16_t>(i * 255);
}

bool IsIdentity(const uint16_t* ramp) {
  for (int i = 0; i < 768; ++i)
    if (ramp[i] != static_cast<uint16_t>((i & 255) * 255)) return false;
  return true;
}

// Rebuilds the 5-6-5 colour table when the ramp changed. Each channel is
// widened to 8 bits and then scaled as the ramp says: v becomes ramp[v] / 255.
bool RebuildColourTable() {
  if (!rampDirty.exchange(false)) return false;
  uint16_t ramp[768];
  {
    std::lock_guard<std::mutex> lock(rampMutex);
    std::memcpy(ramp, pendingRamp, sizeof ramp);
  }
  rampIsIdentity = IsIdentity(ramp);
  uint8_t red[32], green[64], blue[32];
  for (int v = 0; v < 32; ++v) {
    const int wide = (v << 3) | (v >> 2);
    red[v] = static_cast<uint8_t>(ramp[wide] / 255);
    blue[v] = static_cast<uint8_t>(ramp[512 + wide] / 255);
  }
  for (int v = 0; v < 64; ++v) {
    const int wide = (v << 2) | (v >> 4);
    green[v] = static_cast<uint8_t>(ramp[256 + wide] / 255);
  }
  for (uint32_t p = 0; p < 65536; ++p)
    colourTable[p] = (uint32_t{red[p >> 11]} << 16) | (uint32_t{green[(p >> 5) & 63]} << 8) | blue[p & 31];
  return true;
}

void ShowLastFrame() {
  lastRgbValid = false;
  if (!renderer || !texture) return;
  if (rampIsIdentity && texture565) {
    // Full brightness: the 5-6-5 picture goes up as it is.
    SDL_UpdateTexture(texture565, nullptr, lastFrame.data(), 640 * 2);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture565, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    return;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < 480; ++y) {
    uint32_t* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
    const uint16_t* s = &lastFrame[static_cast<size_t>(y) * 640];
    for (int x = 0; x < 640; ++x) d[x] = 0xFF000000u | colourTable[s[x]];
  }
  SDL_UnlockTexture(texture);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
}

}  // namespace

void PlatformToggleFullscreen() {
  if (!window) return;
  fullscreen = !fullscreen;
  SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

int PlatformInit(const PlatformOptions& opts) {
  options = opts;
  if (options.scale < 1) options.scale = 1;
  if (options.scale > 8) options.scale = 8;
  ClockSetVirtual(options.virtualClock);
  InitRamp();
  rampDirty = true;
  RebuildColourTable();
  if (options.headless) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  CatchCloseSignals();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "vatterbine: no display: %s\n", SDL_GetError());
    return 0;
  }
  videoUp = true;
  if (options.headless) return 1;
  fullscreen = !options.window;
  Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window = SDL_CreateWindow("Vatterbine Version 2", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * options.scale,
                            480 * options.scale, flags);
  if (!window) {
    std::fprintf(stderr, "vatterbine: cannot open a window: %s\n", SDL_GetError());
    SDL_Quit();
    videoUp = false;
    return 0;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer) {
    SDL_RenderSetLogicalSize(renderer, 640, 480);  // letter-boxed
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 640, 480);
    texture565 = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, 640, 480);
  }
  return 1;
}

void PlatformQuit() {
  if (texture) SDL_DestroyTexture(texture);
  if (texture565) SDL_DestroyTexture(texture565);
  texture565 = nullptr;
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  texture = nullptr;
  renderer = nullptr;
  window = nullptr;
  if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  videoUp = false;
  PlatformRemoveTempDir();
}

const PlatformOptions& PlatformGetOptions() { return options; }

int PlatformPollEvent(PlatformEvent* event) {
  *event = PlatformEvent{};
  // A ramp set by the fade thread shows without waiting for the next frame.
  if (RebuildColourTable() && havePresented) ShowLastFrame();
  if (TakeCloseSignal() != 0) {
    event->type = kEventQuit;
    return 1;
  }
  if (!injected.empty()) {
    *event = injected.front();
    injected.pop_front();
    return 1;
  }
  if (!videoUp) return 0;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: event->type = kEventQuit; return 1;
      case SDL_KEYDOWN: {
        const int32_t code = PlatformKeyCodeOf(e.key.keysym.sym, e.key.keysym.scancode, e.key.keysym.mod);
        if (code == 0) continue;
        event->type = kEventKeyDown;
        event->key = code | (e.key.repeat ? kKeyRepeat : 0);
        return 1;
      }
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED: event->type = kEventFocusGained; return 1;
          case SDL_WINDOWEVENT_FOCUS_LOST: event->type = kEventFocusLost; return 1;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN: minimised = true; continue;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_MAXIMIZED: minimised = false; continue;
          default: continue;
        }
      default: continue;
    }
  }
  return 0;
}

void PlatformPushEvent(const PlatformEvent& event) { injected.push_back(event); }

bool PlatformQuitPending() {
  if (CloseSignalPending()) return true;
  for (const PlatformEvent& e : injected)
    if (e.type == kEventQuit) return true;
  return false;
}

bool PlatformKeyHeld(int32_t vk) {
  if (HarnessKeyHeld(vk)) return true;
  if (!videoUp || options.headless) return false;
  const int32_t code = PlatformScancodeOf(vk);
  if (code <= SDL_SCANCODE_UNKNOWN || code >= SDL_NUM_SCANCODES) return false;
  return SDL_GetKeyboardState(nullptr)[code] != 0;
}

bool PlatformDisplayLost() { return minimised || forcedLoss.load(); }
void PlatformForceDisplayLoss() { forcedLoss.store(true); }
void PlatformRestoreDisplay() { forcedLoss.store(false); }

int PlatformPresent(const Surface& frame) {
  if (forcedLoss.load()) return 0;
  if (minimised) return 0;
  if (frame.Width() < 640 || frame.Height() < 480) return 0;
  RebuildColourTable();
  for (int y = 0; y < 480; ++y) std::memcpy(&lastFrame[static_cast<size_t>(y) * 640], frame.Row(y), 640 * 2);
  havePresented = true;
  ShowLastFrame();
  HarnessFramePresented();
  return 1;
}

const uint8_t* PlatformLastFrameRgb() {
  if (!lastRgbValid) {
    for (size_t i = 0; i < lastFrame.size(); ++i) {
      const uint32_t c = colourTable[lastFrame[i]];
      lastRgb[i * 3] = static_cast<uint8_t>(c >> 16);
      lastRgb[i * 3 + 1] = static_cast<uint8_t>(c >> 8);
      lastRgb[i * 3 + 2] = static_cast<uint8_t>(c);
    }
    lastRgbValid = true;
  }
  return lastRgb.data();
}

namespace {
std::atomic<void (*)(const uint16_t*)> gammaObserver{nullptr};
}

void PlatformSetGammaObserver(void (*observer)(const uint16_t* ramp768)) { gammaObserver.store(observer); }

void PlatformSetGammaRamp(const uint16_t* ramp768) {
  if (auto observer = gammaObserver.load()) observer(ramp768);
  {
    std::lock_guard<std::mutex> lock(rampMutex);
    std::memcpy(pendingRamp, ramp768, sizeof pendingRamp);
  }
  rampDirty.store(true);
}

uint32_t PlatformRefreshRateCenti() {
  if (!window) return 6000;
  SDL_DisplayMode mode;
  const int index = SDL_GetWindowDisplayIndex(window);
  if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0 || mode.refresh_rate <= 0) return 6000;
  return static_cast<uint32_t>(mode.refresh_rate) * 100u;
}

void PlatformShowCursor(bool show) {
  if (videoUp) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void PlatformMessageBox(const std::string& text, const std::string& caption) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  if (window && !options.headless)
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), window);
}

int PlatformAbortRetryIgnore(const std::string& text, const std::string& caption) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  if (!window || options.headless) return 2;
  const SDL_MessageBoxButtonData buttons[] = {
      {0, 0, "Abort"}, {0, 1, "Retry"}, {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 2, "Ignore"}};
  SDL_MessageBoxData data{SDL_MESSAGEBOX_ERROR, window, caption.c_str(), text.c_str(), 3, buttons, nullptr};
  int answer = 2;
  if (SDL_ShowMessageBox(&data, &answer) != 0) return 2;
  return answer;
}
