// Window, events, keyboard state, presenting and message boxes over SDL2.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "help/printable_text.h"
#include "platform/frame_scaler.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/surface.h"
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include "platform/web/web_page.h"
#endif

namespace {

PlatformOptions options;
bool videoUp = false;
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
bool softwareRenderer = false;  // SDL draws with the processor: we scale ourselves
std::string rendererName;
bool rendererLogged = false;
SDL_Texture* texture = nullptr;        // 640x480 XRGB, for a ramp that changes colours
SDL_Texture* texture565 = nullptr;     // 640x480, the picture as it is, at full brightness
SDL_Texture* scaledTexture = nullptr;  // software renderer: the picture at its size on the output
int scaledWidth = 0, scaledHeight = 0;
int outputWidth = 0, outputHeight = 0;  // what the renderer really draws on
Rect placement;                         // where the picture goes on it
PictureFit pictureFit = PictureFit::kReadable;
bool rampIsIdentity = true;
bool fullscreen = true;
// The window's place and size when it last went full screen, so that it comes
// back there (w 0: it never did).
SDL_Rect windowedPlace{0, 0, 0, 0};
bool minimised = false;
std::atomic<bool> forcedLoss{false};

std::deque<PlatformEvent> injected;  // main thread only

// Gamma: the ramp as last set (any thread) and the colour tables built from it
// on the main thread.
std::mutex rampMutex;
uint16_t pendingRamp[768];
std::atomic<bool> rampDirty{true};
ColourTables colours;

std::vector<uint16_t> lastFrame(kPictureWidth* kPictureHeight);
// Software renderer: the rows of lastFrame that changed since its texture and
// the window last showed it, and whether they show it at all (false: draw
// everything next time).
std::vector<uint8_t> rowChanged(kPictureHeight, 1);
bool shownValid = false;
std::vector<uint8_t> lastRgb(kPictureWidth* kPictureHeight * 3);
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

// Rebuilds the colour tables when the ramp changed.
bool RebuildColourTable() {
  if (!rampDirty.exchange(false)) return false;
  uint16_t ramp[768];
  {
    std::lock_guard<std::mutex> lock(rampMutex);
    std::memcpy(ramp, pendingRamp, sizeof ramp);
  }
  rampIsIdentity = IsIdentity(ramp);
  BuildColourTables(ramp, &colours);
  lastRgbValid = false;
  shownValid = false;
  return true;
}

// The renderer's real output size (a window without a window manager, or a
// high-density display, need not be what was asked for) and the picture's
// place on it.
void UpdateOutputSize() {
  if (!renderer) return;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) SDL_GetWindowSize(window, &w, &h);
  outputWidth = w;
  outputHeight = h;
  placement = LetterboxRect(w, h, pictureFit);
  shownValid = false;
}

#ifndef __EMSCRIPTEN__
// Whether the picture is placed at a whole multiple of its size, which the
// renderer scales by itself.
bool PlacedWhole() {
  return placement.Width() % kPictureWidth == 0 && placement.Height() % kPictureHeight == 0 &&
         placement.Width() / kPictureWidth == placement.Height() / kPictureHeight;
}

// The picture scaled by us into a texture of exactly its size on the output,
// so that SDL only copies it: always with the software renderer (SDL's own
// scaled copy costs tens of milliseconds a frame at full-screen sizes), and
// with any renderer at a size that is no whole multiple (the sharp scale).
// Only the rows that changed since the last picture shown are converted: a
// menu or a stage at rest changes a few rows a frame. Streaming textures keep
// their pixels from one frame to the next; the software renderer's window
// surface does too, so there only the changed rows are copied (a new texture,
// a new window size, an exposed window or a new gamma ramp draw everything
// again), while an accelerated renderer copies the whole texture every frame.
bool DrawScaled(const SDL_Rect& dest) {
  if (!scaledTexture || scaledWidth != dest.w || scaledHeight != dest.h) {
    if (scaledTexture) SDL_DestroyTexture(scaledTexture);
    scaledTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, dest.w, dest.h);
    scaledWidth = scaledTexture ? dest.w : 0;
    scaledHeight = scaledTexture ? dest.h : 0;
    shownValid = false;
    if (!scaledTexture) return false;
  }
  const bool everything = !shownValid;
  const auto changed = [everything](int32_t row) { return everything || rowChanged[static_cast<size_t>(row)] != 0; };
  // Runs of changed picture rows; the last one takes in the rest when there
  // are many.
  constexpr int kMaxRuns = 8;
  int32_t runs[kMaxRuns][2];
  int count = 0;
  for (int32_t y = 0; y < kPictureHeight;) {
    if (!changed(y)) {
      ++y;
      continue;
    }
    int32_t end = y + 1;
    while (end < kPictureHeight && changed(end)) ++end;
    if (count == kMaxRuns) {
      runs[count - 1][1] = end;
    } else {
      runs[count][0] = y;
      runs[count][1] = end;
      ++count;
    }
    y = end;
  }
  if (count == 0 && softwareRenderer) return false;  // the same picture: nothing to show anew
  void* pixels = nullptr;
  int pitch = 0;
  if (count > 0 && SDL_LockTexture(scaledTexture, nullptr, &pixels, &pitch) != 0) return false;
  SDL_Rect bands[kMaxRuns];
  for (int i = 0; i < count; ++i) {
    int32_t first = 0, last = 0;
    ScaleFrameRows(lastFrame.data(), kPictureWidth, colours, static_cast<uint32_t*>(pixels), pitch, dest.w, dest.h,
                   runs[i][0], runs[i][1], &first, &last);
    bands[i] = SDL_Rect{0, first, dest.w, last - first};
  }
  std::fill(rowChanged.begin(), rowChanged.end(), 0);
  if (count > 0) SDL_UnlockTexture(scaledTexture);
  shownValid = true;
  if (!softwareRenderer) {
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, scaledTexture, nullptr, &dest);
    return true;
  }
  if (everything) {
    // The bars around the picture; the picture covers the rest.
    SDL_Rect bars[4];
    int barCount = 0;
    if (dest.y > 0) bars[barCount++] = SDL_Rect{0, 0, outputWidth, dest.y};
    if (dest.y + dest.h < outputHeight)
      bars[barCount++] = SDL_Rect{0, dest.y + dest.h, outputWidth, outputHeight - dest.y - dest.h};
    if (dest.x > 0) bars[barCount++] = SDL_Rect{0, dest.y, dest.x, dest.h};
    if (dest.x + dest.w < outputWidth)
      bars[barCount++] = SDL_Rect{dest.x + dest.w, dest.y, outputWidth - dest.x - dest.w, dest.h};
    if (barCount > 0) SDL_RenderFillRects(renderer, bars, barCount);
  }
  for (int i = 0; i < count; ++i) {
    if (bands[i].h <= 0) continue;
    const SDL_Rect to{dest.x, dest.y + bands[i].y, bands[i].w, bands[i].h};
    SDL_RenderCopy(renderer, scaledTexture, &bands[i], &to);
  }
  return true;
}

// Accelerated renderer: the 640x480 picture goes up and the GPU scales it.
bool DrawUploaded(const SDL_Rect& dest) {
  SDL_Texture* source = nullptr;
  if (rampIsIdentity && texture565) {
    // Full brightness: the 5-6-5 picture goes up as it is.
    if (SDL_UpdateTexture(texture565, nullptr, lastFrame.data(), kPictureWidth * 2) != 0) return false;
    source = texture565;
  } else {
    void* pixels = nullptr;
    int pitch = 0;
    if (!texture || SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
    ScaleFrame(lastFrame.data(), kPictureWidth, colours, static_cast<uint32_t*>(pixels), pitch, kPictureWidth,
               kPictureHeight);
    SDL_UnlockTexture(texture);
    source = texture;
  }
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, source, nullptr, &dest);
  return true;
}

#else
// The page draws the picture itself, scaled by the browser: no renderer. Its
// pixels are bytes R, G, B, A, made straight from the 5-6-5 picture through
// tables of that order; only the band of rows that changed goes to the page.
std::vector<uint32_t> pagePicture(kPictureWidth* kPictureHeight);
uint32_t pageRedGreen[2048];
uint32_t pageBlue[32];

void BuildPageTables() {
  for (int i = 0; i < 2048; ++i) {
    const uint32_t c = colours.redGreen[i];
    pageRedGreen[i] = ((c >> 16) & 0xFFu) | (c & 0xFF00u);
  }
  for (int i = 0; i < 32; ++i) pageBlue[i] = 0xFF000000u | ((colours.blue[i] & 0xFFu) << 16);
}

void ShowLastFrame() {
  if (!window) return;
  if (!shownValid) {
    BuildPageTables();
    std::fill(rowChanged.begin(), rowChanged.end(), 1);
  }
  int32_t first = kPictureHeight, end = 0;
  for (int32_t y = 0; y < kPictureHeight; ++y) {
    if (rowChanged[static_cast<size_t>(y)] == 0) continue;
    rowChanged[static_cast<size_t>(y)] = 0;
    first = std::min(first, y);
    end = y + 1;
    const uint16_t* from = &lastFrame[static_cast<size_t>(y) * kPictureWidth];
    uint32_t* to = &pagePicture[static_cast<size_t>(y) * kPictureWidth];
    for (int32_t x = 0; x < kPictureWidth; ++x) to[x] = pageRedGreen[from[x] >> 5] | pageBlue[from[x] & 31];
  }
  shownValid = true;
  WebShowPicture(pagePicture.data(), first, end);
}
#endif

#ifndef __EMSCRIPTEN__
void ShowLastFrame() {
  if (!renderer) return;
  if (outputWidth <= 0 || outputHeight <= 0) UpdateOutputSize();
  if (!rendererLogged) {
    rendererLogged = true;
    HarnessTrace("renderer %s %dx%d", rendererName.c_str(), outputWidth, outputHeight);
  }
  if (placement.Width() <= 0 || placement.Height() <= 0) return;
  const SDL_Rect dest{placement.left, placement.top, placement.Width(), placement.Height()};
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  if ((softwareRenderer || !PlacedWhole()) ? DrawScaled(dest) : DrawUploaded(dest)) SDL_RenderPresent(renderer);
}
#endif

// Whether an OpenGL renderer runs on a software rasteriser (Mesa's llvmpipe
// or softpipe, as on a machine or a virtual display with no GPU).
bool RasterisesInSoftware(SDL_Renderer* r) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;  // GL_RENDERER
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString || !SDL_GL_GetCurrentContext()) return false;
  const unsigned char* name = getString(kGlRenderer);
  if (!name) return false;
  const std::string text(reinterpret_cast<const char*>(name));
  return text.find("llvmpipe") != std::string::npos || text.find("softpipe") != std::string::npos ||
         text.find("Software Rasterizer") != std::string::npos;
}

// Whether a GPU can draw this window: the kernel offers a render node, and an
// X server renders directly (DRI3 or DRI2; a virtual server such as Xvfb does
// not, and its OpenGL is a software rasteriser). Asked without making an
// OpenGL context to look at: Mesa's software rasteriser costs tens of
// megabytes and tens of milliseconds only to be let go.
bool GpuDrawsTheWindow() {
  bool node = false;
  for (int i = 128; i < 192 && !node; ++i) {
    const std::string path = "/dev/dri/renderD" + std::to_string(i);
    node = access(path.c_str(), R_OK | W_OK) == 0;
  }
  if (!node) return false;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  // The X library is already loaded by SDL; its own extension query answers.
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return false;
  using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
  const auto query = reinterpret_cast<QueryExtension>(dlsym(x11, "XQueryExtension"));
  int opcode = 0, event = 0, error = 0;
  const bool direct = query && (query(info.info.x11.display, "DRI3", &opcode, &event, &error) != 0 ||
                                query(info.info.x11.display, "DRI2", &opcode, &event, &error) != 0);
  dlclose(x11);
  return direct;
#else
  return true;
#endif
}

// The desktop of the window's display, for a full-screen window that has to
// cover it even where no window manager sizes it.
SDL_Rect DesktopBounds() {
  const int index = window ? SDL_GetWindowDisplayIndex(window) : 0;
  SDL_Rect r{0, 0, kPictureWidth, kPictureHeight};
  if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &r) != 0) r = SDL_Rect{0, 0, kPictureWidth, kPictureHeight};
  return r;
}

// The window scale that keeps a window (with its frame, once known) inside
// the desktop's usable area.
int FittingScale(int asked) {
  const int index = window ? SDL_GetWindowDisplayIndex(window) : 0;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(index < 0 ? 0 : index, &usable) != 0) return asked;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (window && SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0) {
    usable.w -= left + right;
    usable.h -= top + bottom;
  }
  return FittingWindowScale(asked, usable.w, usable.h);
}

// Where a point of the window (in SDL's window coordinates) lies on the
// 640 x 480 picture: through the output's own pixels (more than the window's
// points on a high-density display) and the letter-box placement.
void PictureFromWindow(int wx, int wy, int32_t* x, int32_t* y) {
  int ww = 0, wh = 0;
  if (window) SDL_GetWindowSize(window, &ww, &wh);
  const double ox = (ww > 0 && outputWidth > 0) ? wx * static_cast<double>(outputWidth) / ww : wx;
  const double oy = (wh > 0 && outputHeight > 0) ? wy * static_cast<double>(outputHeight) / wh : wy;
  if (placement.Width() <= 0 || placement.Height() <= 0) {
    *x = static_cast<int32_t>(ox);
    *y = static_cast<int32_t>(oy);
    return;
  }
  *x = static_cast<int32_t>(std::floor((ox - placement.left) * kPictureWidth / placement.Width()));
  *y = static_cast<int32_t>(std::floor((oy - placement.top) * kPictureHeight / placement.Height()));
}

#ifdef __EMSCRIPTEN__
// Touch: a tap acts as a click of the left button; a swipe of a third of a
// cell (32 picture pixels) or more as a tap of the arrow key of its main
// direction; a button of the page's strip as a tap of its key. A tapped key
// is held for one presented frame, as a script's `key` holds it.
constexpr float kSwipePixels = 32.0f / 3.0f;
bool touching = false;
SDL_FingerID touchFinger = 0;
float touchX = 0, touchY = 0;
int32_t tappedKey = 0;
int tappedFrames = 0;
int32_t stripKeys[4] = {VK_BACK, 'R', 'H', VK_ESCAPE};

void TapKey(int32_t code) {
  PlatformEvent down;
  down.type = kEventKeyDown;
  down.key = code;
  injected.push_back(down);
  tappedKey = code & kKeyCodeMask;
  tappedFrames = 1;
}

// A key the page taps (a button of its strip, a paste) between frames goes
// behind what SDL has queued already, so that, say, the Ctrl pressed before a
// paste is taken before the Ctrl+V and not after it.
uint32_t pageTapEvent = 0;

void QueuePageTap(int32_t code) {
  if (pageTapEvent == 0) pageTapEvent = SDL_RegisterEvents(1);
  SDL_Event e{};
  e.type = pageTapEvent;
  e.user.code = code;
  if (pageTapEvent == static_cast<uint32_t>(-1) || SDL_PushEvent(&e) != 1) TapKey(code);
}

void TouchEnded(float x, float y);

// One finger's touch, from down to up; a second finger meanwhile is passed
// over. What it made is queued behind the touch event itself.
void TouchGesture(uint32_t type, const SDL_TouchFingerEvent& f) {
  if (type == SDL_FINGERDOWN && !touching) {
    touching = true;
    touchFinger = f.fingerId;
    touchX = f.x * kPictureWidth;
    touchY = f.y * kPictureHeight;
  } else if (type == SDL_FINGERUP && touching && f.fingerId == touchFinger) {
    touching = false;
    TouchEnded(f.x * kPictureWidth, f.y * kPictureHeight);
  }
}

void TouchEnded(float x, float y) {
  const float dx = x - touchX, dy = y - touchY;
  const float ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  if (ax >= kSwipePixels || ay >= kSwipePixels) {
    TapKey(ax >= ay ? (dx < 0 ? VK_LEFT : VK_RIGHT) : (dy < 0 ? VK_UP : VK_DOWN));
    return;
  }
  PlatformEvent e;
  e.x = static_cast<int32_t>(touchX);
  e.y = static_cast<int32_t>(touchY);
  e.type = kEventMouseMove;
  injected.push_back(e);
  e.button = kMouseLeft;
  e.type = kEventMouseDown;
  injected.push_back(e);
  e.type = kEventMouseUp;
  injected.push_back(e);
}
#endif

int32_t ModifierBits() {
  const SDL_Keymod mod = SDL_GetModState();
  return ((mod & KMOD_SHIFT) ? kKeyModShift : 0) | ((mod & KMOD_CTRL) ? kKeyModCtrl : 0) |
         ((mod & KMOD_ALT) ? kKeyModAlt : 0);
}

// A finger on the touch screen: fingers come in parts of the window, and
// the picture's coordinates are found as for the pointer.
void FromFinger(uint32_t type, const SDL_TouchFingerEvent& f, PlatformEvent* event) {
  event->type = type == SDL_FINGERDOWN ? kEventTouchDown : type == SDL_FINGERUP ? kEventTouchUp : kEventTouchMove;
  int ww = 0, wh = 0;
  if (window) SDL_GetWindowSize(window, &ww, &wh);
  PictureFromWindow(static_cast<int>(f.x * static_cast<float>(ww)), static_cast<int>(f.y * static_cast<float>(wh)),
                    &event->x, &event->y);
  event->button = static_cast<int32_t>(f.fingerId);
}

// What a window event tells the game: 1 with the event filled in, 0 when it
// is the platform's own business (the picture placed and shown again).
int32_t FromWindowEvent(const SDL_WindowEvent& w, PlatformEvent* event) {
  switch (w.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: event->type = kEventFocusGained; return 1;
    case SDL_WINDOWEVENT_FOCUS_LOST: event->type = kEventFocusLost; return 1;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      minimised = true;
      event->type = kEventDisplayLost;
      return 1;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
      minimised = false;
      shownValid = false;
      event->type = kEventDisplayBack;
      return 1;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // A new size: the picture is placed again and shown at once, also
      // while the game waits and presents nothing.
      UpdateOutputSize();
      if (havePresented && !minimised && !forcedLoss.load()) ShowLastFrame();
      return 0;
    case SDL_WINDOWEVENT_EXPOSED:
      shownValid = false;
      if (havePresented && !minimised && !forcedLoss.load()) ShowLastFrame();
      return 0;
    default: return 0;
  }
}

#ifdef __EMSCRIPTEN__
// The canvas of the page, 640 x 480; the page sizes it on the tab. No text
// input: every key then stays the game's, so that the browser does not scroll
// or go back on one.
int OpenCanvasWindow() {
  window = SDL_CreateWindow("Vatterbine Version 2", 0, 0, kPictureWidth, kPictureHeight, SDL_WINDOW_SHOWN);
  if (!window) {
    std::fprintf(stderr, "vatterbine: cannot open a window: %s\n", SDL_GetError());
    SDL_Quit();
    videoUp = false;
    return 0;
  }
  SDL_EventState(SDL_TEXTINPUT, SDL_DISABLE);
  // Touches are taps and swipes of their own (TouchGesture), no mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  fullscreen = false;
  outputWidth = kPictureWidth;
  outputHeight = kPictureHeight;
  placement = Rect{0, 0, kPictureWidth, kPictureHeight};
  return 1;
}
constexpr bool kPageCanvas = true;
#else
constexpr bool kPageCanvas = false;
int OpenCanvasWindow() { return 0; }
#endif

}  // namespace

void PlatformToggleFullscreen() {
  if (!window) return;
#ifdef __EMSCRIPTEN__
  WebToggleFullscreen();
  return;
#endif
  fullscreen = !fullscreen;
  if (fullscreen) {
    SDL_GetWindowPosition(window, &windowedPlace.x, &windowedPlace.y);
    SDL_GetWindowSize(window, &windowedPlace.w, &windowedPlace.h);
    const SDL_Rect desktop = DesktopBounds();
    SDL_SetWindowPosition(window, desktop.x, desktop.y);
    SDL_SetWindowSize(window, desktop.w, desktop.h);
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(window, 0);
    if (windowedPlace.w > 0 && windowedPlace.h > 0) {
      // Back where the window was before it went full screen. A window
      // manager may take the place asked for as that of its frame while SDL
      // reports where the inside is: once it has moved the window, the
      // difference is made good.
      SDL_SetWindowSize(window, windowedPlace.w, windowedPlace.h);
      SDL_SetWindowPosition(window, windowedPlace.x, windowedPlace.y);
      int x = windowedPlace.x, y = windowedPlace.y;
      SDL_GetWindowPosition(window, &x, &y);
      if (x != windowedPlace.x || y != windowedPlace.y)
        SDL_SetWindowPosition(window, 2 * windowedPlace.x - x, 2 * windowedPlace.y - y);
    } else {
      const int scale = FittingScale(options.scale);
      SDL_SetWindowSize(window, kPictureWidth * scale, kPictureHeight * scale);
      SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  }
  UpdateOutputSize();
}

int PlatformInit(const PlatformOptions& opts) {
  options = opts;
  // No scale asked for: the largest that fits the desktop.
  if (options.scale < 1) options.scale = kMaxWindowScale;
  if (options.scale > kMaxWindowScale) options.scale = kMaxWindowScale;
  windowedPlace = SDL_Rect{0, 0, 0, 0};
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
  SDL_SetHint(SDL_HINT_APP_NAME, "Vatterbine Version 2");  // the sound's name in volume controls
  if (!options.appId.empty()) {
    // SDL 2 reads the window's class (X11) and app id (Wayland) from the
    // environment only; a value the user set stays.
    setenv("SDL_VIDEO_X11_WMCLASS", options.appId.c_str(), 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.appId.c_str(), 0);
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "vatterbine: no display: %s\n", SDL_GetError());
    return 0;
  }
  videoUp = true;
  if (options.headless) return 1;
  if (kPageCanvas) return OpenCanvasWindow();
  fullscreen = !options.window;
  Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
  // Full screen starts at the desktop's own size and place, so that it covers
  // the screen also where no window manager would make it do so.
  SDL_Rect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kPictureWidth * options.scale,
                 kPictureHeight * options.scale};
  if (fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    place = DesktopBounds();
  } else {
    options.scale = FittingScale(options.scale);
    place.w = kPictureWidth * options.scale;
    place.h = kPictureHeight * options.scale;
  }
  window = SDL_CreateWindow("Vatterbine Version 2", place.x, place.y, place.w, place.h, flags);
  if (!window) {
    std::fprintf(stderr, "vatterbine: cannot open a window: %s\n", SDL_GetError());
    SDL_Quit();
    videoUp = false;
    return 0;
  }
  if (!fullscreen) {
    // The frame is known only now; a window that would reach past the usable
    // area with it gets the next smaller scale.
    const int fitting = FittingScale(options.scale);
    if (fitting < options.scale) {
      options.scale = fitting;
      SDL_SetWindowSize(window, kPictureWidth * fitting, kPictureHeight * fitting);
      SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour
  // The game paces itself in 1/60 s refreshes; waiting for the display's
  // vertical blank as well would add a second clock that fights it (on a
  // 144 Hz display frames would alternate between 4 and 5 blanks).
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // The software renderer draws into the window's own framebuffer; SDL would
  // otherwise keep that framebuffer in an OpenGL texture, which without a GPU
  // means a second software rasteriser redrawing the screen every frame.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Without a GPU our own scaling into the window's framebuffer costs a
  // fraction of what an OpenGL software rasteriser would spend.
  const bool asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  renderer = SDL_CreateRenderer(window, -1, asked || GpuDrawsTheWindow() ? 0 : SDL_RENDERER_SOFTWARE);
  if (renderer && !asked && RasterisesInSoftware(renderer)) {
    // A GPU that turned out to be a software rasteriser all the same.
    SDL_DestroyRenderer(renderer);
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
      rendererName = info.name ? info.name : "unknown";
      softwareRenderer = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || rendererName == "software";
    }
    if (!softwareRenderer) {
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kPictureWidth,
                                  kPictureHeight);
      texture565 = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, kPictureWidth,
                                     kPictureHeight);
    }
    UpdateOutputSize();
  }
  return 1;
}

namespace {

// The socket the window system speaks through (X11 or Wayland), -1 when
// there is none to listen to. Asked of the window system's own library,
// which SDL has loaded.
int WindowSystemSocket() {
  if (!window || options.headless) return -1;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) return -1;
  const char* library = nullptr;
  const char* function = nullptr;
  void* display = nullptr;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) {
    library = "libX11.so.6";
    function = "XConnectionNumber";
    display = info.info.x11.display;
  }
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  if (info.subsystem == SDL_SYSWM_WAYLAND) {
    library = "libwayland-client.so.0";
    function = "wl_display_get_fd";
    display = info.info.wl.display;
  }
#endif
  if (!library || !display) return -1;
  void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) return -1;
  using SocketOf = int (*)(void*);
  const auto socketOf = reinterpret_cast<SocketOf>(dlsym(handle, function));
  const int fd = socketOf ? socketOf(display) : -1;
  dlclose(handle);
  return fd;
}

int windowSocket = -2;  // -2: not asked yet

bool CloseQueued() {
  SDL_Event e;
  return SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
}

}  // namespace

int WindowWaitUntil(const timespec& until) {
  if (!videoUp || !window) return -1;
  if (windowSocket == -2) windowSocket = WindowSystemSocket();
  if (windowSocket < 0) return -1;
  for (;;) {
    // What the window system has said so far goes into SDL's queue; a close
    // request among it ends the wait.
    SDL_PumpEvents();
    if (CloseQueued() || CloseSignalPending()) return 1;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    int64_t left = (static_cast<int64_t>(until.tv_sec) - now.tv_sec) * 1000000000 + (until.tv_nsec - now.tv_nsec);
    if (left <= 0) return 0;
    const timespec timeout{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
    pollfd p{windowSocket, POLLIN, 0};
    if (ppoll(&p, 1, &timeout, nullptr) == 0) return 0;
  }
}

int PlatformSetWindowIconRgba(const uint8_t* rgba, int width, int height) {
  if (!window) return 0;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, width * 4,
                                                         SDL_PIXELFORMAT_RGBA32);
  if (!icon) return 0;
  SDL_SetWindowIcon(window, icon);  // SDL keeps its own copy
  SDL_FreeSurface(icon);
  return 1;
}

void PlatformQuit() {
  if (texture) SDL_DestroyTexture(texture);
  if (texture565) SDL_DestroyTexture(texture565);
  if (scaledTexture) SDL_DestroyTexture(scaledTexture);
  texture565 = nullptr;
  scaledTexture = nullptr;
  scaledWidth = scaledHeight = 0;
  outputWidth = outputHeight = 0;
  rendererLogged = false;
  softwareRenderer = false;
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  texture = nullptr;
  renderer = nullptr;
  window = nullptr;
  windowSocket = -2;
  if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  videoUp = false;
  PlatformRemoveTempDir();
}

const PlatformOptions& PlatformGetOptions() { return options; }

int32_t PlatformReadOne(PlatformEvent* event) {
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
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const int32_t code = PlatformKeyCodeOf(e.key.keysym.sym, e.key.keysym.scancode, e.key.keysym.mod);
        if (code == 0) continue;
        if (e.type == SDL_KEYUP) {
          event->type = kEventKeyUp;
          event->key = code;
          return 1;
        }
        event->type = kEventKeyDown;
        event->key = code | (e.key.repeat ? kKeyRepeat : 0);
        return 1;
      }
      case SDL_TEXTINPUT:
        event->type = kEventText;
        std::snprintf(event->text, sizeof event->text, "%s", e.text.text);
        return 1;
      case SDL_MOUSEMOTION:
        event->type = kEventMouseMove;
        PictureFromWindow(e.motion.x, e.motion.y, &event->x, &event->y);
        event->key = ModifierBits();
        return 1;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_MIDDLE &&
            e.button.button != SDL_BUTTON_RIGHT)
          continue;
        event->type = e.type == SDL_MOUSEBUTTONDOWN ? kEventMouseDown : kEventMouseUp;
        event->button = e.button.button == SDL_BUTTON_LEFT     ? kMouseLeft
                        : e.button.button == SDL_BUTTON_MIDDLE ? kMouseMiddle
                                                               : kMouseRight;
        PictureFromWindow(e.button.x, e.button.y, &event->x, &event->y);
        event->key = ModifierBits();
        return 1;
      case SDL_MOUSEWHEEL: {
        const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (notches == 0) continue;
        event->type = kEventMouseWheel;
        event->wheel = notches;
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        PictureFromWindow(mx, my, &event->x, &event->y);
        event->key = ModifierBits();
        return 1;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
#ifdef __EMSCRIPTEN__
        TouchGesture(e.type, e.tfinger);
#endif
        FromFinger(e.type, e.tfinger, event);
        return 1;
      case SDL_WINDOWEVENT:
        if (FromWindowEvent(e.window, event) == 0) continue;
        return 1;
      default:
#ifdef __EMSCRIPTEN__
        if (pageTapEvent != 0 && e.type == pageTapEvent) {
          TapKey(e.user.code);
          *event = injected.front();
          injected.pop_front();
          return 1;
        }
#endif
        continue;
    }
  }
  return 0;
}

void PlatformPushEvent(const PlatformEvent& event) { injected.push_back(event); }

bool PlatformInjectedQuit() {
  if (CloseSignalPending()) return true;
  for (const PlatformEvent& e : injected)
    if (e.type == kEventQuit) return true;
  return false;
}

bool PlatformKeyHeld(int32_t vk) {
  if (HarnessKeyHeld(vk)) return true;
#ifdef __EMSCRIPTEN__
  if (tappedFrames > 0 && (vk & kKeyCodeMask) == tappedKey) return true;
#endif
  if (!videoUp || options.headless) return false;
  const int32_t code = PlatformScancodeOf(vk);
  if (code <= SDL_SCANCODE_UNKNOWN || code >= SDL_NUM_SCANCODES) return false;
  return SDL_GetKeyboardState(nullptr)[code] != 0;
}

bool PlatformDisplayLost() { return minimised || forcedLoss.load(); }
bool PlatformWindowHidden() { return minimised; }
void PlatformForceDisplayLoss() { forcedLoss.store(true); }
void PlatformRestoreDisplay() { forcedLoss.store(false); }

int PlatformPresent(const Surface& frame) {
  if (forcedLoss.load()) return 0;
  if (minimised) return 0;
  if (frame.Width() < 640 || frame.Height() < 480) return 0;
  RebuildColourTable();
  // Only rows that differ are taken in, and marked for the software path.
  for (int y = 0; y < kPictureHeight; ++y) {
    uint16_t* kept = &lastFrame[static_cast<size_t>(y) * kPictureWidth];
    if (std::memcmp(kept, frame.Row(y), kPictureWidth * 2) == 0) continue;
    std::memcpy(kept, frame.Row(y), kPictureWidth * 2);
    rowChanged[static_cast<size_t>(y)] = 1;
    lastRgbValid = false;
  }
  havePresented = true;
#ifdef __EMSCRIPTEN__
  if (tappedFrames > 0) --tappedFrames;
#endif
  ShowLastFrame();
  HarnessFramePresented();
  return 1;
}

const uint8_t* PlatformLastFrameRgb() {
  if (!lastRgbValid) {
    for (size_t i = 0; i < lastFrame.size(); ++i) {
      const uint32_t c = colours.Convert(lastFrame[i]);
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

namespace {
std::atomic<uint32_t> fakedRefreshRate{0};
}

void PlatformFakeRefreshRate(uint32_t centiHz) { fakedRefreshRate.store(centiHz); }

uint32_t PlatformRefreshRateCenti() {
  if (const uint32_t faked = fakedRefreshRate.load()) return faked;
  if (!window) return 6000;
  SDL_DisplayMode mode;
  const int index = SDL_GetWindowDisplayIndex(window);
  if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0 || mode.refresh_rate <= 0) return 6000;
  return static_cast<uint32_t>(mode.refresh_rate) * 100u;
}

void PlatformSetIntegerScale(int32_t setting) {
  pictureFit = setting < 0 ? PictureFit::kReadable : setting == 0 ? PictureFit::kLargest : PictureFit::kWholeMultiples;
  UpdateOutputSize();
}

void PlatformWindowPlace(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
  int px = 0, py = 0, pw = 0, ph = 0;
  if (window) {
    SDL_GetWindowPosition(window, &px, &py);
    SDL_GetWindowSize(window, &pw, &ph);
  }
  *x = px;
  *y = py;
  *width = pw;
  *height = ph;
}

void PlatformSetWindowPlace(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!window) return;
  SDL_SetWindowSize(window, width, height);
  SDL_SetWindowPosition(window, x, y);
  UpdateOutputSize();
}

void PlatformShowCursor(bool show) {
  if (videoUp) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void PlatformMessageBox(const std::string& text, const std::string& caption) {
  // The text may name files of the player's, whose names can hold anything.
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), PrintableLines(text).c_str());
  if (window && !options.headless)
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), window);
}

int PlatformAbortRetryIgnore(const std::string& text, const std::string& caption) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), PrintableLines(text).c_str());
  if (!window || options.headless) return 2;
  const SDL_MessageBoxButtonData buttons[] = {
      {0, 0, "Abort"}, {0, 1, "Retry"}, {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 2, "Ignore"}};
  SDL_MessageBoxData data{SDL_MESSAGEBOX_ERROR, window, caption.c_str(), text.c_str(), 3, buttons, nullptr};
  int answer = 2;
  if (SDL_ShowMessageBox(&data, &answer) != 0) return 2;
  return answer;
}

#ifdef __EMSCRIPTEN__
void PlatformSetTouchStrip(const int32_t keys[4], const std::string labels[4]) {
  for (int i = 0; i < 4; ++i) stripKeys[i] = keys[i];
  WebSetStripLabels(labels);
}

void PlatformSetSoundNote(const std::string& text) { WebSetSoundNote(text); }
bool PlatformSavesKept() { return WebStorageAvailable(); }

std::string PlatformTakeLinkedStageCode() { return WebTakeLinkedStageCode(); }
void PlatformOfferFileOpen(const std::string& label, size_t maxBytes) { WebOfferFileOpen(label, maxBytes); }
int PlatformTakeOpenedFile(std::string* name, std::string* bytes) { return WebTakeOpenedFile(name, bytes); }

// A button of the page's strip (0 Undo, 1 Restart, 2 Hint, 3 Menu).
extern "C" EMSCRIPTEN_KEEPALIVE void vatt_web_strip_action(int action) {
  if (action >= 0 && action < 4 && stripKeys[action] != 0) QueuePageTap(stripKeys[action]);
}

// A paste in the page (Ctrl+V, which the page keeps from SDL so that the
// browser pastes): its text becomes the clipboard's, and the game gets the
// Ctrl+V.
extern "C" EMSCRIPTEN_KEEPALIVE void vatt_web_paste() {
  PlatformTakePastedText(WebPastedText());
  QueuePageTap('V' | kKeyModCtrl);
}
#else
void PlatformSetTouchStrip(const int32_t*, const std::string*) {}
void PlatformSetSoundNote(const std::string&) {}
bool PlatformSavesKept() { return true; }
std::string PlatformTakeLinkedStageCode() { return std::string(); }
void PlatformOfferFileOpen(const std::string&, size_t) {}
int PlatformTakeOpenedFile(std::string*, std::string*) { return 0; }
#endif
