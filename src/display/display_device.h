// The display: the 640x480 16-bit back buffer and screen, the off-screen
// surfaces with fixed roles and their backups, presenting with recovery after
// a loss, the refresh timing and the gamma-ramp transitions.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/surface.h"
#include "system/platform_thread.h"

constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;
constexpr int32_t kMaxSolidColours = 1000;

class DisplayDevice {
 public:
  ~DisplayDevice();

  std::atomic<int32_t> fadeDone{1};
  int32_t textExtent[2] = {0, 0};  // width, height of the text drawn last
  uint32_t refreshValue = 6000;
  float framePeriod = 16.766666f;
  int32_t solidColourCount = 0;
  uint32_t solidColours[kMaxSolidColours + 1] = {};

  Surface primarySurface;
  Surface backBuffer;
  Surface viewSurface;
  Surface overlaySurface;
  Surface effectSurface;
  Surface panelSurface;
  Surface talkSheet;
  Surface pictureSheet;
  Surface charSheet;
  Surface textSurface;
  Surface menuSurface;
  Surface savedScreen;
  Surface backupSurfaces[10];

  // The font is the text drawing code's (display/text_renderer.h): Init
  // opens it as its last step, Release closes it.
  void* font = nullptr;

  // Returns 1, or 0 when no font for the game's text is installed: the
  // player was told and the display is released again.
  int32_t Init();
  // Makes every surface at its size, with its colour key, cleared: what Init
  // does without a window (the drawing tests start from it too).
  void CreateSurfaces();
  // Closes the font and destroys every surface. The last picture (black, as
  // shutdown presents it) is the caller's.
  void Release();
  // Shows backBuffer and swaps it with the picture shown before (the flip
  // chain). Returns 1, or 0 when the display is lost and nothing was shown:
  // the frame's owner then waits and restores (EventLoop::Present).
  int32_t Flip();
  // refreshValue and framePeriod: 60 refreshes a second whatever the display
  // reports (Init calls it).
  void InitRefreshTiming();
  void RestoreSurfaces();
  void SaveBackup(int32_t index);
  float FramesToMs(float n) const;

  // A transition on this thread: each step waits waitFrames refreshes of the
  // frame clock and reads the events (the frame's owner acts on them later;
  // EventLoop::Fade acts at once).
  void Fade(uint32_t from, uint32_t to, int32_t waitFrames, int32_t step);
  // The same on a thread of its own, which sleeps its steps and sets
  // fadeDone when it ends.
  void StartFade(uint32_t from, uint32_t to, int32_t waitFrames, int32_t step);
  // Joins a finished or running transition thread (used before another starts,
  // so no thread is ever abandoned).
  void JoinFade();
  // Ends a running transition at its next step (it sets its final ramp and
  // fadeDone as usual) and joins it: a closing game does not wait for a fade.
  void StopFade();

  // Mixes src's rectangle (srcX, srcY, width, height) into dest at (x, y)
  // with weight alpha (0..256), skipping src's colour key and copying the
  // colours of solidList unmixed (display/surface_loader.cpp).
  void BlendBlt(Surface& dest, const Surface& src, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t width,
                int32_t height, int32_t alpha, int32_t solidCount, const uint32_t* solidList);

  bool Initialised() const { return initialised_; }
  // The surface whose backup has the index (0..9), or nullptr.
  Surface* BackedSurface(int32_t index);

 private:
  bool initialised_ = false;
  PlatformThread fadeThread_;
  // The transition thread has not finished yet (fadeDone may be cleared by
  // callers, so it cannot tell).
  std::atomic<bool> fadeRunning_{false};
  // Asks the running transition thread to end at its next step.
  std::atomic<bool> fadeStop_{false};
};

// Gamma ramp for brightness levels (0..255): entry i = i * level.
void FillGammaRamp(uint16_t* ramp768, int32_t red, int32_t green, int32_t blue);

// The ramps of a transition from one colour (0x00RRGGBB brightness) to
// another in 256 / step steps; none when both are the same and the steps
// wait (an instant change), or when step is not positive.
class FadeCourse {
 public:
  FadeCourse(uint32_t from, uint32_t to, int32_t waitFrames, int32_t step);
  int32_t Steps() const { return steps_; }
  // Sets the ramp of step k (0 .. Steps() - 1), and the final one.
  void ShowStep(int32_t k) const;
  void ShowEnd() const;
  // The sleep of one step on the transition thread.
  uint32_t SleepMs() const;

 private:
  int32_t from_[3] = {}, to_[3] = {};
  int32_t step_ = 0, waitFrames_ = 0, steps_ = 0;
};

extern DisplayDevice gDisplayDevice;
