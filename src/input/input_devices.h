// Keyboard and game controllers: the one-key read every menu uses, the held
// read of the play loop, and the controller poll thread that turns stick
// deflections and button presses into one-shot events.
//
// Keyboard keys come from the event queue (the game's event loop keeps the
// waiting key) and, for the held read, from the current key state.
// Controllers are polled every 30 ms on a thread of their own; each
// deflection or press gives exactly one event, handed out by the key read as
// if it were a key.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/joystick_source.h"
#include "system/platform_thread.h"

class InputDevices {
 public:
  ~InputDevices();

  // Takes the attached controllers into use (at most maxDevices) and starts
  // the poll thread. Returns 1 when the thread was started, 0 when the
  // controller subsystem is unavailable (the keyboard works in both cases).
  int32_t Init();
  // Ends the poll thread (joined before any controller is released), then
  // releases the controllers. Returns 1. Safe to call more than once.
  int32_t Shutdown();
  // The game became the active application (1) or another one is in front
  // (0): the poll thread reads no controller until it is active again.
  void SetActive(int32_t active) { active_.store(active); }

  // The waiting controller events as a key code: a button as kKeyPadBase +
  // its number, a stick direction as kKeyStickBase + 0 up, 1 down, 2 left,
  // 3 right; 0 when none waits. consume 1 takes them; 0 only looks. The key
  // read (EventLoop::ReadKey) asks here when no keyboard key waits, so that a
  // waiting key hides the controller events, which stay for a later read.
  // What a code means is asked of the key bindings.
  int32_t ControllerKey(int32_t consume);
  // What is held now: dx -1 left / 1 right, dy -1 up / 1 down, button 1
  // confirm / 2 cancel, from the keyboard and then every controller (a later
  // source overrides an earlier one), by the key bindings. Consumes nothing.
  void ReadHeld(int32_t& dx, int32_t& dy, int32_t& button);
  // Whether a key or controller button bound to the action (key_bindings.h)
  // is held now. Consumes nothing.
  bool ActionHeld(int32_t action);
  // Where a controller's right stick points now (each -1, 0 or 1; the last
  // controller deflected wins). Consumes nothing.
  void ReadRightStick(int32_t& dx, int32_t& dy);

  // One poll cycle's rules for the controller in a slot: a stick axis leaving
  // the centre raises one event and latches until it reads 0 again; a button
  // going down raises one event (of the buttons that went down together, the
  // first of a, x, b, y, then the rest by number). The poll thread calls it;
  // public so that the rules can be exercised without hardware.
  void LatchState(int32_t slot, const JoystickState& state);

  // One-shot events: written by the poll thread, taken by a consuming read.
  std::atomic<int32_t> eventX{0};       // -1, 0, 1
  std::atomic<int32_t> eventY{0};       // -1, 0, 1
  std::atomic<int32_t> eventButton{0};  // 0, or button number + 1
  std::atomic<int32_t> stopRequested{0};

  // Latches per controller slot (poll thread only). Each controller keeps its
  // own, so a centred second controller cannot re-arm a held first one.
  int32_t latchX[kMaxJoysticks] = {};
  int32_t latchY[kMaxJoysticks] = {};
  uint32_t latchButton[kMaxJoysticks] = {};  // the buttons down at the last poll

  int32_t maxDevices = kMaxJoysticks;
  JoystickState heldState;  // the held read's record (main thread)
  JoystickState pollState;  // the poll thread's record

 private:
  void PollLoop();
  PlatformThread pollThread_;
  std::atomic<int32_t> threadRunning_{0};
  std::atomic<int32_t> active_{1};  // the game is the active application (SetActive)
  bool joysticksOpen_ = false;
};

// The keyboard part of the held read over a key-state query, in the order in
// which later tests overwrite earlier ones: left, right, up, down, confirm,
// cancel (Escape is not part of it).
void HeldFromKeys(bool (*keyHeld)(int32_t vk), int32_t& dx, int32_t& dy, int32_t& button);
// The controller part: the stick and the bound buttons; a centred stick or
// released buttons leave what came before.
void HeldFromJoystick(const JoystickState& state, int32_t& dx, int32_t& dy, int32_t& button);
// The code a set of waiting controller events stands for; first match wins
// (button, then up/down, then left/right).
int32_t KeyFromEvents(int32_t eventX, int32_t eventY, int32_t eventButton);

extern InputDevices gInputDevices;
