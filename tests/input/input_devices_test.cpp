#include "input/input_devices.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "../test_game.h"
#include "game/event_loop.h"
#include "input/key_bindings.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace {
Game& game = TestGame();
}  // namespace

namespace {

void ClearAll() {
  game.events.SetWaitingKey(0);
  gInputDevices.eventX.store(0);
  gInputDevices.eventY.store(0);
  gInputDevices.eventButton.store(0);
  for (int i = 0; i < kMaxJoysticks; ++i) {
    gInputDevices.latchX[i] = gInputDevices.latchY[i] = 0;
    gInputDevices.latchButton[i] = 0;
  }
}

// What the key read gives for the controller's events.
constexpr int32_t kStickUp = kKeyStickBase + 0;
constexpr int32_t kStickDown = kKeyStickBase + 1;
constexpr int32_t kStickLeft = kKeyStickBase + 2;
constexpr int32_t kStickRight = kKeyStickBase + 3;
constexpr int32_t PadCode(int32_t button) { return kKeyPadBase + button; }

JoystickState Stick(int32_t x, int32_t y, std::initializer_list<int> down = {}) {
  JoystickState s;
  s.x = x;
  s.y = y;
  for (int b : down) s.pad |= 1u << b;
  return s;
}

struct Events {
  int32_t x, y, button;
};
Events TakeEvents() {
  return {gInputDevices.eventX.exchange(0), gInputDevices.eventY.exchange(0), gInputDevices.eventButton.exchange(0)};
}

}  // namespace

TEST(InputKeyRead, MailboxAndControllerEvents) {
  struct Case {
    const char* name;
    int32_t pending, ex, ey, eb, consume;
    int32_t expectKey, expectPendingAfter;
    Events expectEventsAfter;
  };
  const Case cases[] = {
      {"nothing waits", 0, 0, 0, 0, 1, 0, 0, {0, 0, 0}},
      {"key is taken", VK_UP, 0, 0, 0, 1, VK_UP, 0, {0, 0, 0}},
      {"look keeps the key", VK_UP, 0, 0, 0, 0, VK_UP, VK_UP, {0, 0, 0}},
      {"key hides controller events", VK_LEFT, 0, 1, 0, 1, VK_LEFT, 0, {0, 1, 0}},
      {"south button event", 0, 0, 0, kPadA + 1, 1, PadCode(kPadA), 0, {0, 0, 0}},
      {"east button event", 0, 0, 0, kPadB + 1, 1, PadCode(kPadB), 0, {0, 0, 0}},
      {"button before axes, others dropped", 0, 1, -1, kPadB + 1, 1, PadCode(kPadB), 0, {0, 0, 0}},
      {"y before x", 0, -1, 1, 0, 1, kStickDown, 0, {0, 0, 0}},
      {"up", 0, 0, -1, 0, 1, kStickUp, 0, {0, 0, 0}},
      {"left", 0, -1, 0, 0, 1, kStickLeft, 0, {0, 0, 0}},
      {"right, look only", 0, 1, 0, 0, 0, kStickRight, 0, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearAll();
    game.events.SetWaitingKey(c.pending);
    gInputDevices.eventX.store(c.ex);
    gInputDevices.eventY.store(c.ey);
    gInputDevices.eventButton.store(c.eb);
    EXPECT_EQ(game.events.ReadKey(c.consume), c.expectKey);
    EXPECT_EQ(game.events.WaitingKey(), c.expectPendingAfter);
    Events after = TakeEvents();
    EXPECT_EQ(after.x, c.expectEventsAfter.x);
    EXPECT_EQ(after.y, c.expectEventsAfter.y);
    EXPECT_EQ(after.button, c.expectEventsAfter.button);
  }
  ClearAll();
}

TEST(InputKeyRead, KeyboardKeyFirstThenControllerEventOnNextRead) {
  ClearAll();
  game.events.SetWaitingKey(VK_RETURN);
  gInputDevices.eventY.store(1);
  EXPECT_EQ(game.events.ReadKey(1), VK_RETURN);
  EXPECT_EQ(game.events.ReadKey(1), kStickDown);
  EXPECT_EQ(game.events.ReadKey(1), 0);
}

TEST(InputKeyRead, ConfirmAndCancelConsumeWhateverWaited) {
  struct Case {
    int32_t key;
    int32_t confirm, cancel;
  };
  const Case cases[] = {
      {VK_DOWN, 0, 0},
      {VK_SPACE, 1, 0},
      {VK_RETURN, 1, 0},
      {VK_ESCAPE, 0, 1},
      {VK_NUMPAD0, 0, 1},
      {VK_NUMPAD2, 0, 0},
      {0x41, 0, 0},
      {VK_RETURN | kKeyModShift, 1, 0},  // Shift does not change what a key is
      {VK_RETURN | kKeyModAlt, 0, 0},    // Alt+Return is full screen, not confirm
      {PadCode(kPadA), 1, 0},
      {PadCode(kPadX), 1, 0},
      {PadCode(kPadStart), 0, 1},
      {kStickUp, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ClearAll();
    game.events.SetWaitingKey(c.key);
    EXPECT_EQ(game.events.ConfirmPressed(0), c.confirm);
    EXPECT_EQ(game.events.CancelPressed(0), c.cancel);
    EXPECT_EQ(game.events.WaitingKey(), c.key);  // looking keeps it
    EXPECT_EQ(game.events.ConfirmPressed(1), c.confirm);
    EXPECT_EQ(game.events.WaitingKey(), 0);  // a Down press is gone after a confirm test
    EXPECT_EQ(game.events.CancelPressed(1), 0);
  }
}

// Feeds poll cycles to the latch rules and lists the events each cycle raised.
TEST(InputPollLatch, OneEventPerDeflectionOrPress) {
  struct Case {
    const char* name;
    std::vector<JoystickState> cycles;
    std::vector<int32_t> expectKeys;  // the key each cycle left waiting (0: none)
  };
  std::vector<JoystickState> heldDown(33, Stick(0, 1000));
  std::vector<int32_t> heldDownKeys(33, 0);
  heldDownKeys[0] = kStickDown;
  const Case cases[] = {
      {"stick held down for a second", heldDown, heldDownKeys},
      {"down straight to up without the centre",
       {Stick(0, 1000), Stick(0, -1000), Stick(0, -1000), Stick(0, 0), Stick(0, -1000)},
       {kStickDown, 0, 0, 0, kStickUp}},
      {"left, centre, right", {Stick(-1000, 0), Stick(0, 0), Stick(1000, 0)}, {kStickLeft, 0, kStickRight}},
      {"south and east together: south", {Stick(0, 0, {kPadA, kPadB})}, {PadCode(kPadA)}},
      {"east and west together: west", {Stick(0, 0, {kPadB, kPadX})}, {PadCode(kPadX)}},
      {"a held button gives one event; another pressed with it gives its own",
       {Stick(0, 0, {kPadB}), Stick(0, 0, {kPadB, kPadA}), Stick(0, 0, {kPadA}), Stick(0, 0), Stick(0, 0, {kPadA})},
       {PadCode(kPadB), PadCode(kPadA), 0, 0, PadCode(kPadA)}},
      {"stick and button in one cycle: the button wins the read", {Stick(1000, 0, {kPadA})}, {PadCode(kPadA)}},
      {"the d-pad is buttons", {Stick(0, 0, {kPadDpadLeft}), Stick(0, 0, {kPadDpadLeft})}, {PadCode(kPadDpadLeft), 0}},
      {"face buttons before the others", {Stick(0, 0, {kPadStart, kPadY})}, {PadCode(kPadY)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearAll();
    ASSERT_EQ(c.cycles.size(), c.expectKeys.size());
    for (size_t i = 0; i < c.cycles.size(); ++i) {
      SCOPED_TRACE(i);
      gInputDevices.LatchState(0, c.cycles[i]);
      EXPECT_EQ(game.events.ReadKey(1), c.expectKeys[i]);
    }
  }
  ClearAll();
}

TEST(InputPollLatch, CentredSecondControllerDoesNotRearmTheFirst) {
  ClearAll();
  int32_t downEvents = 0;
  for (int cycle = 0; cycle < 10; ++cycle) {
    gInputDevices.LatchState(0, Stick(0, 1000));
    gInputDevices.LatchState(1, Stick(0, 0));
    if (game.events.ReadKey(1) == kStickDown) ++downEvents;
  }
  EXPECT_EQ(downEvents, 1);
  gInputDevices.LatchState(5, Stick(1000, 0));  // no such slot: ignored
  gInputDevices.LatchState(-1, Stick(1000, 0));
  EXPECT_EQ(game.events.ReadKey(1), 0);
  ClearAll();
}

namespace {
std::set<int32_t> heldKeys;
bool FakeKeyHeld(int32_t vk) { return heldKeys.count(vk) != 0; }
}  // namespace

TEST(InputHeldRead, KeyboardOverwriteOrder) {
  struct Case {
    std::set<int32_t> keys;
    int32_t dx, dy, button;
  };
  const Case cases[] = {
      {{}, 0, 0, 0},
      {{VK_LEFT}, -1, 0, 0},
      {{VK_NUMPAD4}, -1, 0, 0},
      {{VK_LEFT, VK_RIGHT}, 1, 0, 0},
      {{VK_NUMPAD4, VK_NUMPAD6}, 1, 0, 0},
      {{VK_UP, VK_DOWN}, 0, 1, 0},
      {{VK_NUMPAD8}, 0, -1, 0},
      {{VK_UP, VK_RIGHT}, 1, -1, 0},
      {{VK_SPACE}, 0, 0, 1},
      {{VK_RETURN}, 0, 0, 1},
      {{VK_SPACE, VK_NUMPAD0}, 0, 0, 2},
      {{VK_ESCAPE}, 0, 0, 0},  // Escape cancels only through the key read
      {{'W', 'D'}, 1, -1, 0},
      {{'A', 'S'}, -1, 1, 0},
      {{VK_RETURN, VK_LMENU}, 0, 0, 1},
  };
  for (const Case& c : cases) {
    heldKeys = c.keys;
    int32_t dx = 0, dy = 0, button = 0;
    HeldFromKeys(FakeKeyHeld, dx, dy, button);
    EXPECT_EQ(dx, c.dx);
    EXPECT_EQ(dy, c.dy);
    EXPECT_EQ(button, c.button);
  }
  heldKeys.clear();
}

TEST(InputHeldRead, ControllerOverridesOnlyWhereItIsNotCentred) {
  struct Case {
    JoystickState stick;
    int32_t dx, dy, button;  // starting from the keyboard's (-1, 1, 1)
  };
  const Case cases[] = {
      {Stick(0, 0), -1, 1, 1},
      {Stick(1000, 0), 1, 1, 1},
      {Stick(0, -3), -1, -1, 1},
      {Stick(0, 0, {kPadB}), -1, 1, 2},
      {Stick(0, 0, {kPadA, kPadY}), -1, 1, 2},
      {Stick(0, 0, {kPadX}), -1, 1, 1},
      {Stick(0, 0, {kPadDpadUp, kPadDpadRight}), 1, -1, 1},
      {Stick(0, 0, {kPadStart}), -1, 1, 2},
  };
  for (const Case& c : cases) {
    int32_t dx = -1, dy = 1, button = 1;
    HeldFromJoystick(c.stick, dx, dy, button);
    EXPECT_EQ(dx, c.dx);
    EXPECT_EQ(dy, c.dy);
    EXPECT_EQ(button, c.button);
  }
}

TEST(InputHeldRead, AxisScaleHasHalfTravelDeadZone) {
  struct Case {
    int32_t raw, expect;
  };
  const Case cases[] = {{0, 0},       {16000, 0},    {-16383, 0},     {16383, 0},     {16384, 1},
                        {24575, 500}, {32767, 1000}, {-32768, -1000}, {-24575, -500}, {40000, 1000}};
  for (const Case& c : cases) EXPECT_EQ(JoystickScaleAxis(c.raw), c.expect) << c.raw;
}

// Start-up and shutdown with whatever controllers the machine has (usually
// none): the poll thread runs and is joined; reads work before, during, after.
TEST(InputPollThreaded, InitAndShutdownJoinThePollThread) {
  ClearAll();
  InputDevices devices;
  game.events.SetWaitingKey(VK_DOWN);
  EXPECT_EQ(game.events.ReadKey(1), VK_DOWN);
  devices.Init();
  int32_t dx = 5, dy = 5, button = 5;
  devices.ReadHeld(dx, dy, button);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  EXPECT_EQ(button, 0);
  PlatformSleep(70);
  EXPECT_EQ(devices.Shutdown(), 1);
  EXPECT_EQ(devices.Shutdown(), 1);
  game.events.SetWaitingKey(VK_UP);
  EXPECT_EQ(game.events.ReadKey(1), VK_UP);
}

// Under the virtual clock the poll thread sleeps on game time, which only the
// main thread's waits move: shutdown must still end it.
TEST(InputPollThreaded, ShutdownEndsThePollThreadUnderTheVirtualClock) {
  ClockSetVirtual(true);
  {
    InputDevices devices;
    devices.Init();
    PlatformWaitUntil(PlatformTicks() + 100);
    EXPECT_EQ(devices.Shutdown(), 1);
  }
  ClockSetVirtual(false);
}

// Key-downs reach the mailbox through the window's event pump; two presses
// before a read leave only the second.
TEST(InputKeyRead, LastKeyDownWinsThroughTheEventPump) {
  ClearAll();
  PlatformOptions options;
  options.headless = true;
  options.virtualClock = true;
  ASSERT_EQ(PlatformInit(options), 1);
  PlatformPushEvent(PlatformEvent{kEventKeyDown, VK_DOWN});
  PlatformPushEvent(PlatformEvent{kEventKeyDown, VK_UP});
  EXPECT_EQ(game.events.ReadKey(1), VK_UP);
  EXPECT_EQ(game.events.ReadKey(1), 0);
  PlatformPushEvent(PlatformEvent{kEventKeyDown, VK_DOWN});
  EXPECT_EQ(game.events.ConfirmPressed(1), 0);
  EXPECT_EQ(game.events.ReadKey(1), 0);  // the Down press went with the confirm test
  PlatformQuit();
  ClockSetVirtual(false);
}

// The held read over the real key state (keys held by a script).
TEST(InputHeldRead, HeldKeysThroughTheKeyState) {
  struct Case {
    const char* script;
    int32_t dx, dy, button;
  };
  const Case cases[] = {
      {"hold Left\nhold Right\n", 1, 0, 0}, {"hold Space\nhold KP0\nhold Up\n", 0, -1, 2},
      {"hold Escape\nhold KP2\n", 0, 1, 0}, {"hold Return\nhold KP4\n", -1, 0, 1},
      {"hold W\nhold D\n", 1, -1, 0},       {"hold Keypad Enter\n", 0, 0, 1},
  };
  PlatformOptions options;
  options.headless = true;
  options.virtualClock = true;
  ASSERT_EQ(PlatformInit(options), 1);
  const std::string path =
      std::string(::testing::TempDir()) + "input_held_script_" + std::to_string(::getpid()) + ".txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    {
      std::ofstream out(path);
      out << c.script;
    }
    HarnessOptions harness;
    harness.scriptPath = path;
    ASSERT_EQ(HarnessInit(harness), 1);
    int32_t dx = 7, dy = 7, button = 7;
    gInputDevices.ReadHeld(dx, dy, button);
    EXPECT_EQ(dx, c.dx);
    EXPECT_EQ(dy, c.dy);
    EXPECT_EQ(button, c.button);
    std::ofstream(path) << "release Left\nrelease Right\nrelease Up\nrelease Space\nrelease KP0\nrelease Escape\n"
                           "release KP2\nrelease Return\nrelease KP4\nrelease W\nrelease D\nrelease Keypad Enter\n";
    HarnessInit(harness);
  }
  std::remove(path.c_str());
  HarnessInit(HarnessOptions{});
  PlatformQuit();
  ClockSetVirtual(false);
}

namespace {

// Drives the poll thread one cycle at a time: under the virtual clock a wait
// of one period returns once the thread has polled and gone back to sleep.
class SimulatedControllers {
 public:
  SimulatedControllers() {
    ClockSetVirtual(true);
    ClearAll();
    started = gInputDevices.Init() == 1;
  }
  ~SimulatedControllers() {
    gInputDevices.Shutdown();
    ClearAll();
    ClockSetVirtual(false);
  }
  static void Cycle() { PlatformWaitUntil(PlatformTicks() + 30); }
  static void Set(int32_t handle, int32_t rawX, int32_t rawY, std::initializer_list<int> down = {}, int32_t dpadX = 0,
                  int32_t dpadY = 0) {
    bool buttons[4] = {};
    for (int b : down) buttons[b] = true;
    JoystickSourceSetVirtual(handle, rawX, rawY, buttons, dpadX, dpadY);
  }
  // The keys the controllers' events give over a number of poll cycles.
  static std::vector<int32_t> KeysOver(int cycles) {
    std::vector<int32_t> keys;
    for (int i = 0; i < cycles; ++i) {
      Cycle();
      if (const int32_t key = game.events.ReadKey(1); key != 0) keys.push_back(key);
    }
    return keys;
  }
  bool started = false;
};

}  // namespace

TEST(InputPollThreaded, GameControllerGivesOneEventPerDeflectionOrPress) {
  SimulatedControllers sim;
  ASSERT_TRUE(sim.started);
  const int32_t pad = JoystickSourceAttachVirtual(true);
  ASSERT_GE(pad, 0);
  sim.Cycle();
  EXPECT_EQ(JoystickSourceCount(), 1);  // taken into use while running

  struct Step {
    const char* name;
    int32_t rawX, rawY;
    std::initializer_list<int> buttons;
    int32_t dpadX, dpadY;
    std::vector<int32_t> expect;  // over 10 cycles (300 ms)
  };
  const Step steps[] = {
      {"stick held down", 0, 30000, {}, 0, 0, {kStickDown}},
      {"straight to up without the centre", 0, -30000, {}, 0, 0, {}},
      {"inside the dead zone reads as centred", 0, -12000, {}, 0, 0, {}},
      {"up again", 0, -30000, {}, 0, 0, {kStickUp}},
      {"centre", 0, 0, {}, 0, 0, {}},
      {"d-pad left", 0, 0, {}, -1, 0, {PadCode(kPadDpadLeft)}},
      {"released", 0, 0, {}, 0, 0, {}},
      {"south and east together: south", 0, 0, {0, 1}, 0, 0, {PadCode(kPadA)}},
      {"released", 0, 0, {}, 0, 0, {}},
      {"north", 0, 0, {3}, 0, 0, {PadCode(kPadY)}},
      {"west pressed while north is held", 0, 0, {3, 2}, 0, 0, {PadCode(kPadX)}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    sim.Set(pad, s.rawX, s.rawY, s.buttons, s.dpadX, s.dpadY);
    EXPECT_EQ(sim.KeysOver(10), s.expect);
  }

  // The held read sees the controller as it is now.
  sim.Set(pad, 32767, 0, {2});
  sim.Cycle();
  int32_t dx = 0, dy = 0, button = 0;
  gInputDevices.ReadHeld(dx, dy, button);
  EXPECT_EQ(dx, 1);
  EXPECT_EQ(dy, 0);
  EXPECT_EQ(button, 1);

  // While another application is in front nothing is polled.
  sim.Set(pad, 0, 0);
  sim.Cycle();
  gInputDevices.SetActive(0);
  game.events.ReadKey(1);
  sim.Set(pad, 0, 30000);
  EXPECT_EQ(sim.KeysOver(5), std::vector<int32_t>{});
  gInputDevices.SetActive(1);
  EXPECT_EQ(sim.KeysOver(3), std::vector<int32_t>{kStickDown});

  JoystickSourceDetachVirtual(pad);
  sim.Cycle();
  EXPECT_EQ(JoystickSourceCount(), 0);  // dropped once removed
  gInputDevices.ReadHeld(dx, dy, button);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(button, 0);
}

TEST(InputPollThreaded, AtMostTwoControllersAndPlainJoysticks) {
  SimulatedControllers sim;
  ASSERT_TRUE(sim.started);
  const int32_t first = JoystickSourceAttachVirtual(false);
  const int32_t second = JoystickSourceAttachVirtual(true);
  const int32_t third = JoystickSourceAttachVirtual(false);
  ASSERT_GE(third, 0);
  sim.Cycle();
  EXPECT_EQ(JoystickSourceCount(), 2);

  // The plain joystick's axis 0 and button 1; the third one is not read.
  sim.Set(third, -30000, 0, {0});
  EXPECT_EQ(sim.KeysOver(3), std::vector<int32_t>{});
  sim.Set(first, -30000, 0, {1});
  EXPECT_EQ(sim.KeysOver(3), std::vector<int32_t>{PadCode(kPadB)});  // one read takes the first event only

  // A centred second controller does not make the held first one repeat.
  sim.Set(first, 0, 0);
  sim.Cycle();
  sim.Set(first, 0, 30000);
  EXPECT_EQ(sim.KeysOver(10), std::vector<int32_t>{kStickDown});

  // Removing one takes the waiting third into use; what it holds then counts
  // as a fresh press (the button before the stick in one read).
  JoystickSourceDetachVirtual(second);
  EXPECT_EQ(sim.KeysOver(1), std::vector<int32_t>{PadCode(kPadA)});
  EXPECT_EQ(JoystickSourceCount(), 2);
  sim.Set(third, 0, 0);
  sim.Cycle();
  sim.Set(third, 30000, 0);
  EXPECT_EQ(sim.KeysOver(3), std::vector<int32_t>{kStickRight});
}
