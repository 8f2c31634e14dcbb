// The game's end of the event queue: the loop that owns the frame takes what
// the platform read and acts on it here, and every screen paces, presents
// and reads its keys through it. Lower layers read events into the queue
// (PlatformReadEvents) but never act on them.
#pragma once

#include <cstdint>

#include <string>

#include "input/pointer_show.h"

class Game;
struct PlatformEvent;

class EventLoop {
 public:
  // The loop of `game`, which it acts on.
  explicit EventLoop(Game& game) : game_(game) {}
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // One pump step: reads what the platform has (PlatformReadEvents), then
  // acts on every event read so far, in order. Returns 1 when the read found
  // an event. While an event is being acted on (a focus change that resumes
  // the music waits frames), a pump only reads: the events wait their turn.
  int32_t Pump();
  // Acts on every event read so far.
  void HandleEvents();

  // The waiting key: the last key-down not yet taken (a key code with its
  // modifiers), else the controllers' one-shot events as codes (see
  // InputDevices::ControllerKey). 0 when nothing waits. consume 1 takes what
  // is returned; 0 only looks. Pumps before it looks, and once more before
  // it asks the controllers; a key-down that arrives with that second pump
  // waits for the next read.
  int32_t ReadKey(int32_t consume);
  // 1 when ReadKey(consume) gives a Confirm (Cancel) key or button. It
  // performs that very read, so consume 1 takes whatever waited.
  int32_t ConfirmPressed(int32_t consume);
  int32_t CancelPressed(int32_t consume);
  // A key-down waits to be read, and which (0: none).
  bool KeyWaiting() const { return waitingKey_ != 0; }
  int32_t WaitingKey() const { return waitingKey_; }
  // Leaves `key` waiting as a key-down acted on would (the tests of the key
  // reads).
  void SetWaitingKey(int32_t key) { waitingKey_ = key; }
  // What is held now (InputDevices::ReadHeld), after a pump.
  void ReadHeld(int32_t& dx, int32_t& dy, int32_t& button);
  // The key binding screen waits for a key: every key-down but a repeat
  // becomes the waiting key, full screen and the play keys included.
  void SetCapturing(bool on) { capturing_ = on; }

  // The frame clock's wait (ScreenEffects::WaitFrames), then a pump when
  // `pump` is 1.
  void WaitFrames(uint32_t frames, int32_t reset, int32_t pump);
  // Milliseconds since stamp (updated in place), after a pump when `pump`
  // is 1.
  uint32_t ElapsedSince(uint32_t& stamp, int32_t pump);
  // Pumps until the clock reaches stamp + ms (the pumping wait of the logo
  // and play loops). Under the virtual clock the time passes at once.
  void PumpUntil(uint32_t stamp, uint32_t ms);

  // Shows the back buffer. While another application is in front, or the
  // window is minimised, the game stands still here (nothing moves, no time
  // is counted, events are acted on) and comes back as after a lost display:
  // the screen black, the surfaces restored, and everything drawn again.
  void Present();
  // A screen transition on this thread (DisplayDevice::Fade), pumping after
  // each step.
  void Fade(uint32_t from, uint32_t to, int32_t waitFrames, int32_t step);
  // The last picture, black, presented as every frame is, then the display
  // released (shutdown and a forced exit).
  void ReleaseDisplay();
  // The music `name` (MusicPlayer::BeginPlay), the switch of MIDI music
  // over frames of the frame clock, pumping as every wait does; and the
  // current music again from its beginning.
  void PlayMusic(const std::string& name, int32_t interval);
  void ResumeMusic(int32_t interval);
  // Whether a Present since the last call stood still: the frame's time was
  // spent waiting, not working. Clears the mark.
  bool TakeStoodStill();

  // 1 while the game is the active application.
  bool Active() const { return active_; }

  // The mouse pointer shows while the mouse moves and for two seconds after;
  // with `always`, all the time (the stage editor).
  void SetPointerAlways(bool always);

 private:
  void Handle(const PlatformEvent& event);
  void KeyDown(int32_t key);
  void Activate(bool active);
  bool StandingStill() const;
  void WaitWhileStandingStill();
  // After a restore everything shown is drawn again.
  void DisplayRestored();

  Game& game_;
  int32_t waitingKey_ = 0;
  bool capturing_ = false;
  bool handling_ = false;
  bool active_ = true;
  bool stoodStill_ = false;
  // Shows or hides the pointer as PointerShow has it now (traced).
  void UpdatePointer();
  PointerShow pointer_;
  bool pointerShown_ = false;
};
