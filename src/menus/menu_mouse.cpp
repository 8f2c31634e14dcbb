// The mouse in the menus: what the events since a menu's last frame ask of
// it, told in the terms of its keys.
#include <algorithm>

#include "display/screen_ui.h"
#include "input/mouse_input.h"
#include "menus/menu_common.h"

// Turns waiting mouse events into menu selections, choices and key codes. The three readers take
// from the one queue in gMouseInput, so an event read by one is gone for the others. Row
// rectangles use the width of the window last built, so they are worked out after BuildWindow.
std::vector<Rect> MenuItemRects(int32_t windowX, int32_t windowY, int32_t count, int32_t firstY, int32_t pitch) {
  std::vector<Rect> rects;
  const int32_t right = windowX + 16 * gScreenUi.windowColumns;
  for (int32_t i = 0; i < count; ++i) {
    // Centres the 16-pixel text in its row: with pitch 20 the row starts 2 pixels above the text,
    // and rows meet without gaps.
    const int32_t top = windowY + firstY + pitch * i - (pitch - 16) / 2;
    rects.push_back(Rect{windowX, top, right, top + pitch});
  }
  return rects;
}

MenuMouse ReadMenuMouse(MenuPointer& pointer, int32_t count, int32_t* item, bool wrap, bool wheelMoves) {
  MenuMouse out;
  PlatformEvent e;
  while (gMouseInput.Take(&e)) {
    const MenuPointerAction a = pointer.Take(e);
    int32_t to = *item;
    if (a.kind == kPointerHover || a.kind == kPointerChoose) to = a.item;
    if (a.kind == kPointerStep && !wheelMoves) out.step += a.step;
    if (a.kind == kPointerStep && wheelMoves && count > 0) {
      to = *item + a.step;
      // Adding count keeps a step back from going negative: of 7 items, 0 with step -1 gives 6.
      to = wrap ? (to + count) % count : std::clamp(to, 0, count - 1);
    }
    if (a.kind == kPointerChoose) out.chosen = true;
    if (a.kind == kPointerBack) out.back = true;
    out.x = e.x;
    if (to != *item && to >= 0 && to < count) {
      *item = to;
      out.moved = true;
    }
    // A choice or a step back is acted on at once, as a key is.
    if (out.chosen || out.back) break;
  }
  return out;
}

int32_t ReadWindowMouse(const Rect& window, bool* chosen, bool* back) {
  *chosen = *back = false;
  PlatformEvent e;
  while (gMouseInput.Take(&e)) {
    // The wheel counts wherever the pointer is; only left clicks are tested against the window.
    if (e.type == kEventMouseWheel && e.wheel != 0) return e.wheel > 0 ? VK_UP : VK_DOWN;
    if (e.type != kEventMouseDown) continue;
    if (e.button == kMouseRight) {
      *back = true;
      return 0;
    }
    const bool inside = e.x >= window.left && e.x < window.right && e.y >= window.top && e.y < window.bottom;
    if (e.button != kMouseLeft || !inside) continue;
    // The division's remainder falls to the middle: at width 100, offsets 0-32 are Left, 67-99
    // Right.
    const int32_t third = window.Width() / 3;
    if (e.x < window.left + third) return VK_LEFT;
    if (e.x >= window.right - third) return VK_RIGHT;
    *chosen = true;
    return 0;
  }
  return 0;
}

// Reads on after a press until the queue is empty, so HoldScreen can call it first to drop earlier
// clicks.
bool MouseClicked() {
  bool clicked = false;
  PlatformEvent e;
  while (gMouseInput.Take(&e)) clicked = clicked || e.type == kEventMouseDown;
  return clicked;
}
