// The boundary to the operating system: window, events, keyboard state, the
// millisecond clock, message boxes and paths. Only src/platform includes SDL;
// everything above calls these plain routines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Surface;

// Key codes the game logic uses: the common virtual-key numbering (letters
// and digits are their upper-case ASCII codes), below 0x100. Keys that have
// no virtual-key code get kKeyOtherBase plus a platform number; controller
// buttons kKeyPadBase plus their button number, the left stick's four
// directions kKeyStickBase plus 0 up, 1 down, 2 left, 3 right. A key-down
// code carries the modifiers held with it in the kKeyMod bits. Game logic
// treats codes as opaque apart from these ranges; names come from the
// routines below.
enum VirtualKey : int32_t {
  VK_BACK = 0x08,
  VK_RETURN = 0x0D,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_NUMPAD0 = 0x60,
  VK_NUMPAD2 = 0x62,
  VK_NUMPAD4 = 0x64,
  VK_NUMPAD6 = 0x66,
  VK_NUMPAD8 = 0x68,
  VK_F1 = 0x70,
  VK_LSHIFT = 0xA0,
  VK_RSHIFT = 0xA1,
  VK_LCONTROL = 0xA2,
  VK_RCONTROL = 0xA3,
  VK_LMENU = 0xA4,  // left Alt
  VK_RMENU = 0xA5,
};
constexpr int32_t kKeyOtherBase = 0x200;  // + platform key number (below 0x200)
constexpr int32_t kKeyPadBase = 0x400;    // + controller button (below kPadButtonCount)
constexpr int32_t kPadButtonCount = 21;
constexpr int32_t kKeyStickBase = 0x480;  // + 0 up, 1 down, 2 left, 3 right
constexpr int32_t kKeyCodeMask = 0xFFFF;  // the key without its modifiers
constexpr int32_t kKeyModShift = 0x10000;
constexpr int32_t kKeyModCtrl = 0x20000;
constexpr int32_t kKeyModAlt = 0x40000;
constexpr int32_t kKeyModMask = kKeyModShift | kKeyModCtrl | kKeyModAlt;
// Set on a key-down that the keyboard's auto-repeat made.
constexpr int32_t kKeyRepeat = 0x100000;

// The key code of a key name as SDL spells it ("Return", "Backspace", "Z",
// "F1", "Keypad 8", "Left Shift"), without regard to case, or "scancode:N"
// (N 1 to 511, SDL's scancode number), optionally after "Alt+", "Ctrl+" and
// "Shift+" prefixes; 0 for a name no key has.
int32_t PlatformKeyFromName(const std::string& name);
// The name of a key code (with its modifier prefixes), "" for none. A key
// SDL gives no name of its own is "scancode:N".
std::string PlatformKeyName(int32_t code);
// The "scancode:N" form of a key without a virtual-key code (with its
// modifier prefixes), for a key whose name leads to another key (SDL names
// two keys "Return"); "" for any other code.
std::string PlatformKeyScancodeName(int32_t code);
// The key code (kKeyPadBase + n) of a game-controller button name as SDL
// spells it ("a", "start", "dpup", ...); 0 for an unknown name.
int32_t PlatformPadButtonFromName(const std::string& name);
// The button name of a controller code, "" for none.
std::string PlatformPadButtonName(int32_t code);

constexpr int kMaxWindowScale = 8;

struct PlatformOptions {
  bool headless = false;      // SDL dummy video and audio; no window, no sound card
  bool window = false;        // a window instead of full-screen desktop
  int scale = 0;              // window scale factor; 0: the largest that fits the desktop
  bool virtualClock = false;  // the clock moves only by the waits the game makes
  // The application id: the desktop matches the window to the desktop entry
  // of that name (its icon, its name in the task list). Empty: SDL's default.
  std::string appId;
};

// Brings up SDL's video and event handling and opens the one window (none when
// headless). Returns 1 on success, 0 when no display can be had.
int PlatformInit(const PlatformOptions& options);
void PlatformQuit();
const PlatformOptions& PlatformGetOptions();

// ---- events --------------------------------------------------------------
// Everything the window system tells the game arrives as a PlatformEvent in
// one queue: PlatformReadEvents reads into it, and the loop that owns the
// frame takes the events out (PlatformTakeEvent) and acts on them. Nothing
// below that loop acts on an event.
enum PlatformEventType : int32_t {
  kEventNone = 0,
  kEventKeyDown = 1,      // key = key code, modifier bits and kKeyRepeat
  kEventFocusGained = 2,  // the game became the active application
  kEventFocusLost = 3,
  kEventQuit = 4,  // the window's close request
  // The mouse, at (x, y) of the 640 x 480 picture (outside 0..639, 0..479
  // when the pointer is on the bars around it); key holds the modifier bits
  // (kKeyModShift ...) held with it.
  kEventMouseMove = 5,
  kEventMouseDown = 6,   // button: kMouseLeft, kMouseMiddle, kMouseRight
  kEventMouseUp = 7,     // button as for kEventMouseDown
  kEventMouseWheel = 8,  // wheel: notches, away from the player positive
  kEventKeyUp = 9,       // key = key code and modifier bits
  kEventText = 10,       // text: what the key presses typed, UTF-8
  // A finger on a touch screen at (x, y) of the picture; button: which
  // finger (the platform's number for it).
  kEventTouchDown = 11,
  kEventTouchMove = 12,
  kEventTouchUp = 13,
  // The window was minimised or hidden (the display counts as lost), and
  // shown again.
  kEventDisplayLost = 14,
  kEventDisplayBack = 15,
};
constexpr int32_t kMouseLeft = 1;
constexpr int32_t kMouseMiddle = 2;
constexpr int32_t kMouseRight = 3;
constexpr int32_t kEventTextBytes = 32;
struct PlatformEvent {
  PlatformEventType type = kEventNone;
  int32_t key = 0;
  int32_t x = 0, y = 0;
  int32_t button = 0;
  int32_t wheel = 0;
  char text[kEventTextBytes] = {};  // kEventText: NUL-terminated
};
inline bool IsMouseEvent(const PlatformEvent& e) { return e.type >= kEventMouseMove && e.type <= kEventMouseWheel; }
// Whether a read goes on past an event of this kind: key-ups, text, touches
// and the display's comings and goings are queued for whoever wants them,
// but do not count as the event a read was for.
bool PlatformEventPassedOver(PlatformEventType type);
// Reads what the window system holds into the queue, as one message pump
// step: events up to the first one that counts (the passed-over kinds are
// queued on the way); a key-down reads on, so that keys pressed together
// arrive together, until an event of another kind or none is left. A read
// that finds nothing moves the virtual clock on by a millisecond, so that a
// loop that only reads still sees time pass. Returns 1 when an event that
// counts was read, 0 when none waited. Any code may read: reading acts on
// nothing.
int32_t PlatformReadEvents();
// Takes the oldest event read and not yet taken. Returns 0 when none is left.
// Only the loop that owns the frame takes events.
int32_t PlatformTakeEvent(PlatformEvent* event);
// Takes the next event: one read and not yet taken, else one straight from
// the window system (the clock stays). For code without a frame loop of its
// own: tests draining what a run left.
int32_t PlatformPollEvent(PlatformEvent* event);
// Puts an event where the window system's wait (the close request posted by
// shutdown, script input): the next reads read it.
void PlatformPushEvent(const PlatformEvent& event);
// Whether a close request waits, read or not yet read (the game is already
// ending).
bool PlatformQuitPending();
// Whether a key is held now (any keyboard code; modifier bits ignored).
bool PlatformKeyHeld(int32_t vk);
// Switches between full screen and a window (nothing without a window).
void PlatformToggleFullscreen();

// ---- display --------------------------------------------------------------
// Shows a 640x480 surface through the current gamma ramp, letter-boxed on the
// window's real output size. Returns 1 when shown, 0 when the display is lost
// (window minimised or hidden, or a forced loss). The first picture shown
// traces "renderer NAME WxH".
int PlatformPresent(const Surface& frame);
bool PlatformDisplayLost();
// The window is minimised or hidden: nobody can see it.
bool PlatformWindowHidden();
// A forced loss (test hook and script command): presents fail until the game
// restores the display, as after a real loss.
void PlatformForceDisplayLoss();
// Takes the display back after a loss (clears a forced loss; a minimised
// window stays lost until it is shown again).
void PlatformRestoreDisplay();
// The ramp (3 x 256 entries, red then green then blue) applied when the picture
// is converted for the screen. Safe from any thread; a ramp set from another
// thread shows from the next present or event poll on the main thread.
void PlatformSetGammaRamp(const uint16_t* ramp768);
// The display's refresh rate in hundredths of hertz, 6000 when unknown. For
// information only: game time counts refreshes of 1/60 s on every display.
uint32_t PlatformRefreshRateCenti();
// How large the picture is shown, the IntegerScale setting: 1 at the largest
// whole multiple of its size that fits the output, 0 at the largest size that
// fits, -1 (the setting absent) at the largest whole multiple unless that
// fills less than 85 % of the output's height, and then at the largest size.
// All keep its shape, with black bars around it; a size that is no whole
// multiple is scaled sharply (whole pixels, blended only at their edges).
void PlatformSetIntegerScale(int32_t setting);
void PlatformShowCursor(bool show);
// Gives the window the picture in a PNG file as its icon. Returns 1 when set;
// 0 (and nothing changes) without a window or when the file cannot be read as
// a picture of at most 1024 x 1024.
int PlatformSetWindowIcon(const std::string& pngPath);
// The last presented picture as 8-bit RGB (640x480x3), the ramp applied.
const uint8_t* PlatformLastFrameRgb();

// ---- clock ------------------------------------------------------------------
// A monotonic millisecond clock that wraps after 2^32 ms. Compare by unsigned
// difference. Under the virtual clock it moves only by the waits below.
uint32_t PlatformTicks();
// Main thread: returns once the clock has reached the deadline, sleeping on an
// absolute timer to the very millisecond (no spinning). Under the virtual
// clock it moves the clock there at once (first letting every clock-following
// thread run to its next sleep, so that runs are repeatable).
void PlatformWaitUntil(uint32_t deadline);
// Any thread that has joined the clock: sleeps for ms milliseconds of clock
// time. Under the virtual clock it waits until the main thread's waits have
// moved the clock that far.
void PlatformSleep(uint32_t ms);
// The game is closing (real time only; nothing changes under the virtual
// clock): every PlatformSleep, running or later, returns at once, so threads
// reach their stop requests without waiting out their periods.
void PlatformBeginClosing();
bool PlatformClosing();
// Threads whose sleeps must follow the virtual clock: the creator calls Join
// before starting the thread, the thread calls Leave as its last act.
void PlatformClockJoin();
void PlatformClockLeave();
// Called (on the main thread) each time the virtual clock moves, with the new
// time: the audio output renders the sound due by then.
void PlatformSetClockAdvanceHook(void (*hook)(uint32_t now));

// ---- the page around the game (the browser build; elsewhere they do nothing)
// Whether what the game writes outlives the run: false when the browser
// refused its storage (private browsing, no room), and the saves then live in
// memory only.
bool PlatformSavesKept();
// The keys that the touch strip's buttons Undo, Restart, Hint and Menu tap,
// and the buttons' labels (UTF-8).
void PlatformSetTouchStrip(const int32_t keys[4], const std::string labels[4]);
// The one-line note shown while sound waits for the player's first gesture.
void PlatformSetSoundNote(const std::string& text);
// The stage code of the link the game was opened by (the browser's
// index.html#stage=CODE), handed over once; empty when there is none.
std::string PlatformTakeLinkedStageCode();
// Offers the player a way to open files of their own (in the browser a button
// of the page labelled `label`, UTF-8, and Ctrl+O, both opening the browser's
// file picker); an empty label withdraws the offer. Of a file larger than
// maxBytes only maxBytes are read, so that the game can refuse it by its size
// without the rest in memory.
void PlatformOfferFileOpen(const std::string& label, size_t maxBytes);
// A file the player opened so, in the order opened, each taken once: 1 with
// its name (without folders) and its bytes, 0 when none is waiting.
int PlatformTakeOpenedFile(std::string* name, std::string* bytes);

// ---- messages -------------------------------------------------------------
// A modal message; the text also goes to standard error (only there when no
// display exists). Text and caption are UTF-8.
void PlatformMessageBox(const std::string& text, const std::string& caption);
// Abort / Retry / Ignore: returns 0, 1 or 2. Without a display (or headless)
// the answer is Ignore.
int PlatformAbortRetryIgnore(const std::string& text, const std::string& caption);

// ---- clipboard ------------------------------------------------------------
// The text on the clipboard (UTF-8; empty when there is none), and text put
// on it (returns 1, or 0 when it could not be). Headless, or where the system
// gives no clipboard, the game keeps one of its own, which a script's
// `clipboard` and `clipboard-file` lines fill.
std::string PlatformClipboardText();
int PlatformSetClipboardText(const std::string& text);

// ---- text conversion ------------------------------------------------------
std::string SjisToUtf8(const std::string& sjis);
std::string Utf8ToSjis(const std::string& utf8);

// ---- paths ----------------------------------------------------------------
// $XDG_CONFIG_HOME/Tansywick/Vatterbine Version 2.ini (or ~/.config/...).
std::string PlatformDefaultConfigPath();
// $XDG_CONFIG_HOME/vatterbine/gamecontrollerdb.txt (or ~/.config/...): the
// player's own controller mappings, read when the controllers start.
std::string PlatformControllerMappingsPath();
// $XDG_DATA_HOME/vatterbine (or ~/.local/share/vatterbine); not created here.
std::string PlatformDefaultSaveDir();
// The folder the running program was started from (empty when unknown).
std::string PlatformProgramDir();
// A private folder for temporary files, made on first use and removed (with
// what is left in it) by PlatformQuit. Empty when none can be made. Its name
// holds the owner's process id.
std::string PlatformTempDir();
// Removes the private folders that killed runs left behind: those whose owner
// no longer runs and that hold nothing but plain files. Returns how many.
int PlatformRemoveStaleTempDirs();
