// Keyboard and controller reads, and the controller poll thread.
#include "input/input_devices.h"

#include "input/key_bindings.h"
#include "platform/platform.h"

InputDevices gInputDevices;

namespace {

constexpr uint32_t kPollPeriodMs = 30;

// The order in which buttons pressed in the same poll cycle are reported:
// the confirm and cancel faces first, as a pad's first four buttons always
// were, then the rest by number.
constexpr int32_t kButtonOrder[kPadButtonCount] = {kPadA, kPadX, kPadB, kPadY, 4,  5,  6,  7,  8,  9, 10,
                                                   11,    12,    13,    14,    15, 16, 17, 18, 19, 20};

}  // namespace

void HeldFromKeys(bool (*keyHeld)(int32_t vk), int32_t& dx, int32_t& dy, int32_t& button) {
  const KeyBindings& b = gKeyBindings;
  if (b.KeysHeld(kActionLeft, keyHeld)) dx = -1;
  if (b.KeysHeld(kActionRight, keyHeld)) dx = 1;
  if (b.KeysHeld(kActionUp, keyHeld)) dy = -1;
  if (b.KeysHeld(kActionDown, keyHeld)) dy = 1;
  if (b.KeysHeld(kActionConfirm, keyHeld)) button = 1;
  if (b.KeysHeld(kActionCancel, keyHeld)) button = 2;
}

void HeldFromJoystick(const JoystickState& state, int32_t& dx, int32_t& dy, int32_t& button) {
  const KeyBindings& b = gKeyBindings;
  if (state.x < 0 || b.ButtonsHeld(kActionLeft, state.pad)) dx = -1;
  if (state.x > 0 || b.ButtonsHeld(kActionRight, state.pad)) dx = 1;
  if (state.y < 0 || b.ButtonsHeld(kActionUp, state.pad)) dy = -1;
  if (state.y > 0 || b.ButtonsHeld(kActionDown, state.pad)) dy = 1;
  if (b.ButtonsHeld(kActionConfirm, state.pad)) button = 1;
  if (b.ButtonsHeld(kActionCancel, state.pad)) button = 2;
}

int32_t KeyFromEvents(int32_t eventX, int32_t eventY, int32_t eventButton) {
  if (eventButton > 0 && eventButton <= kPadButtonCount) return kKeyPadBase + eventButton - 1;
  if (eventY == -1) return kKeyStickBase + 0;
  if (eventY == 1) return kKeyStickBase + 1;
  if (eventX == -1) return kKeyStickBase + 2;
  if (eventX == 1) return kKeyStickBase + 3;
  return 0;
}

InputDevices::~InputDevices() { Shutdown(); }

int32_t InputDevices::Init() {
  if (pollThread_.Joinable()) return 1;  // already running
  maxDevices = kMaxJoysticks;
  for (int32_t i = 0; i < kMaxJoysticks; ++i) {
    latchX[i] = latchY[i] = 0;
    latchButton[i] = 0;
  }
  if (JoystickSourceInit() == 0) return 0;
  joysticksOpen_ = true;
  stopRequested.store(0);
  threadRunning_.store(1);
  // The thread's sleeps follow the game's clock (also the virtual one).
  PlatformClockJoin();
  if (!pollThread_.Start([this] { PollLoop(); })) {
    PlatformClockLeave();
    threadRunning_.store(0);
  }
  return 1;
}

int32_t InputDevices::Shutdown() {
  stopRequested.store(1);
  if (pollThread_.Joinable()) {
    // Under the virtual clock the thread's sleep ends only when the main
    // thread's waits move the clock on, so keep waiting until it has left.
    // A closing game's sleeps end at once: look again every millisecond.
    while (threadRunning_.load() != 0) PlatformWaitUntil(PlatformTicks() + (PlatformClosing() ? 1 : kPollPeriodMs));
    pollThread_.Join();
  }
  if (joysticksOpen_) {
    JoystickSourceShutdown();
    joysticksOpen_ = false;
  }
  return 1;
}

void InputDevices::LatchState(int32_t slot, const JoystickState& state) {
  if (slot < 0 || slot >= kMaxJoysticks) return;
  auto axis = [](int32_t value, int32_t& latch, std::atomic<int32_t>& event) {
    if (value < 0 && latch == 0) {
      latch = -1;
      event.store(-1);
    } else if (value > 0 && latch == 0) {
      latch = 1;
      event.store(1);
    } else if (value == 0) {
      latch = 0;
    }
  };
  axis(state.x, latchX[slot], eventX);
  axis(state.y, latchY[slot], eventY);

  // One event per press: a button counts when it goes down; holding it (or
  // others) gives nothing more until it is released and pressed again.
  const uint32_t pressed = state.pad & ~latchButton[slot];
  latchButton[slot] = state.pad;
  for (int32_t button : kButtonOrder) {
    if ((pressed & (1u << button)) != 0) {
      eventButton.store(button + 1);
      break;
    }
  }
}

void InputDevices::PollLoop() {
  eventX.store(0);
  eventY.store(0);
  eventButton.store(0);
  for (int32_t i = 0; i < kMaxJoysticks; ++i) {
    latchX[i] = latchY[i] = 0;
    latchButton[i] = 0;
  }
  int32_t slotIds[kMaxJoysticks];
  for (int32_t i = 0; i < kMaxJoysticks; ++i) slotIds[i] = -1;
  while (true) {
    PlatformSleep(kPollPeriodMs);
    // Idle while another application is in front: no polling, no events.
    while (active_.load() == 0 && stopRequested.load() == 0) PlatformSleep(kPollPeriodMs);
    if (stopRequested.load() != 0) break;
    JoystickSourceRefresh(true);
    for (int32_t slot = 0; slot < maxDevices && slot < kMaxJoysticks; ++slot) {
      // A controller that takes a slot starts with fresh latches.
      const int32_t id = JoystickSourceSlotId(slot);
      if (id != slotIds[slot]) {
        slotIds[slot] = id;
        latchX[slot] = latchY[slot] = 0;
        latchButton[slot] = 0;
      }
      if (JoystickSourceRead(slot, &pollState) == 1) LatchState(slot, pollState);
    }
    if (stopRequested.load() != 0) break;
  }
  threadRunning_.store(0);
  PlatformClockLeave();
}

int32_t InputDevices::ControllerKey(int32_t consume) {
  int32_t x, y, b;
  if (consume == 1) {
    // Read and clear in one step: an event the poll thread writes meanwhile
    // is either handed out now or still waiting, never dropped unseen.
    x = eventX.exchange(0);
    y = eventY.exchange(0);
    b = eventButton.exchange(0);
  } else {
    x = eventX.load();
    y = eventY.load();
    b = eventButton.load();
  }
  return KeyFromEvents(x, y, b);
}

bool InputDevices::ActionHeld(int32_t action) {
  if (gKeyBindings.KeysHeld(action, PlatformKeyHeld)) return true;
  if (!joysticksOpen_) return false;
  for (int32_t slot = 0; slot < maxDevices && slot < kMaxJoysticks; ++slot) {
    if (JoystickSourceRead(slot, &heldState) == 1 && gKeyBindings.ButtonsHeld(action, heldState.pad)) return true;
  }
  return false;
}

void InputDevices::ReadRightStick(int32_t& dx, int32_t& dy) {
  dx = dy = 0;
  if (!joysticksOpen_) return;
  for (int32_t slot = 0; slot < maxDevices && slot < kMaxJoysticks; ++slot) {
    if (JoystickSourceRead(slot, &heldState) != 1 || (heldState.rightX == 0 && heldState.rightY == 0)) continue;
    dx = heldState.rightX < 0 ? -1 : heldState.rightX > 0 ? 1 : 0;
    dy = heldState.rightY < 0 ? -1 : heldState.rightY > 0 ? 1 : 0;
  }
}

void InputDevices::ReadHeld(int32_t& dx, int32_t& dy, int32_t& button) {
  dx = 0;
  dy = 0;
  button = 0;
  HeldFromKeys(PlatformKeyHeld, dx, dy, button);
  if (!joysticksOpen_) return;
  for (int32_t slot = 0; slot < maxDevices && slot < kMaxJoysticks; ++slot) {
    if (JoystickSourceRead(slot, &heldState) == 1) HeldFromJoystick(heldState, dx, dy, button);
  }
}
