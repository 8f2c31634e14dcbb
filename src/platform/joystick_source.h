// Game controllers and joysticks as the input layer sees them: at most two,
// each giving X and Y in -1000..1000 (a dead zone of half the travel reads as
// 0) and buttons 0 to 3. A game controller's face buttons map south 0,
// east 1, west 2, north 3; its d-pad and left stick drive X and Y. Every call
// takes the controller lock, so the poll thread and the main thread may both
// call.
#pragma once

#include <cstdint>

constexpr int32_t kMaxJoysticks = 2;

struct JoystickState {
  int32_t x = 0;
  int32_t y = 0;
  uint8_t buttons[4] = {};  // 0x80 when down
};

// Brings up the controller subsystem and opens what is attached. Returns 1,
// or 0 when the subsystem cannot be started (no controllers then).
int32_t JoystickSourceInit();
// Closes every controller and takes the subsystem down.
void JoystickSourceShutdown();
// Takes newly attached controllers into use (up to kMaxJoysticks) and drops
// removed ones. update also lets the controllers report their new state.
void JoystickSourceRefresh(bool update);
// Number of controllers in use. A slot keeps its controller until that one is
// removed, so slots in use need not be the first ones: read every slot.
int32_t JoystickSourceCount();
// Reads the state of the controller in a slot (0..kMaxJoysticks-1). Returns
// 1, or 0 when the slot is empty or the controller is gone.
int32_t JoystickSourceRead(int32_t slot, JoystickState* state);

// Identifies the controller in a slot (-1 when empty): a new value means
// another controller has taken the slot.
int32_t JoystickSourceSlotId(int32_t slot);

// Converts a raw axis value (-32768..32767) to -1000..1000 with the dead zone.
int32_t JoystickScaleAxis(int32_t raw);

// Simulated controllers (SDL's virtual joysticks), for the tests of the input
// layer. Attach returns a handle (0 or more), or -1 when none can be made. A
// game controller takes its buttons 0..3 as south, east, west, north and
// has a d-pad; a plain joystick has axes 0 and 1 and buttons 0..3.
int32_t JoystickSourceAttachVirtual(bool gameController);
// rawX, rawY: the left stick (axes 0 and 1), -32768..32767; dpadX, dpadY:
// -1, 0, 1 (game controllers only).
void JoystickSourceSetVirtual(int32_t handle, int32_t rawX, int32_t rawY, const bool buttons[4], int32_t dpadX,
                              int32_t dpadY);
void JoystickSourceDetachVirtual(int32_t handle);
