// Pieces of the platform layer that only its own files and the game's entry
// point use.
#pragma once

#include <cstdint>
#include <string>

struct PlatformEvent;

void ClockSetVirtual(bool on);
// Virtual clock: moves the clock on by ms (used when a pump finds nothing, so
// that a loop that only pumps still sees time pass).
void ClockAdvanceVirtual(uint32_t ms);
void PlatformRemoveTempDir();
// One event straight from the window system (or the pushed events, or a
// close signal), of any kind; 0 when none waits. The event queue reads
// through it.
int32_t PlatformReadOne(PlatformEvent* event);
// Whether a close request waits unread.
bool PlatformInjectedQuit();
// Real time, main thread: sleeps until the CLOCK_MONOTONIC time `until`,
// waking for the window system as it speaks. Returns 1 once the window is
// asked to close (or a close signal came) before then, 0 at `until`, -1 when
// there is no window system to listen to (nothing was waited).
int WindowWaitUntil(const struct timespec& until);
// Close signals (SIGTERM, SIGINT, SIGHUP): caught from PlatformInit on; the
// event poll takes a pending one (its number, 0 when none) as a close request.
void CatchCloseSignals();
int TakeCloseSignal();
bool CloseSignalPending();
// Sets the window's icon from 8-bit RGBA pixels, rows top down. Returns 0
// without a window.
int PlatformSetWindowIconRgba(const uint8_t* rgba, int width, int height);
// Tests: called with every ramp set, on the thread that sets it.
void PlatformSetGammaObserver(void (*observer)(const uint16_t* ramp768));
// The game's key code of an SDL key-down (keycode, scancode, modifier state);
// 0 for a key with no code.
int32_t PlatformKeyCodeOf(int32_t sdlKey, int32_t sdlScancode, int32_t sdlMod);
// The SDL scancode whose state tells whether a keyboard code is held; 0 for
// none.
int32_t PlatformScancodeOf(int32_t code);
// Tests: the refresh rate the display reports, in hundredths of hertz (0
// takes the real one again).
void PlatformFakeRefreshRate(uint32_t centiHz);
// Tests: the window's place and size in screen coordinates (all 0 without a
// window), and moving and sizing it as the player would.
void PlatformWindowPlace(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
void PlatformSetWindowPlace(int32_t x, int32_t y, int32_t width, int32_t height);
// The browser's paste: its text is the clipboard's from now on.
void PlatformTakePastedText(const std::string& text);
