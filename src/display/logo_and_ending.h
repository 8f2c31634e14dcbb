// The credits of the ending and the geometry of their scrolling ring (the
// sequences themselves are operations of ScreenEffects).
#pragma once

#include <cstdint>
#include <string>

#include "platform/surface.h"

constexpr int32_t kCreditLineCount = 66;
// The ring in overlaySurface: 13 slots of 32 rows, rows 0..415; line k goes to
// slot k mod 13 with its text in the slot's upper 16 rows.
constexpr int32_t kEndingSlots = 13;
constexpr int32_t kEndingSlotRows = 32;
constexpr int32_t kEndingRingRows = kEndingSlots * kEndingSlotRows;
// A strip of overlaySurface that is never drawn on: copied to clear a slot.
constexpr Rect kEndingBlackStrip{0, 460, 640, 476};

// Line k of the credits in Shift-JIS (empty outside 0..65).
const std::string& CreditLine(int32_t k);
// Its x on the screen: centred on 640 pixels for 8-pixel half-width letters.
int32_t CreditLineX(int32_t k);

// The two keyed copies of the ring shown in the band y 32..432 for a scroll
// position (0..415). An empty or inverted rectangle is refused by the copy.
struct EndingRingCopies {
  Rect upper;
  int32_t upperY = 0;
  Rect lower;
  int32_t lowerY = 0;
};
EndingRingCopies EndingRingFor(int32_t scroll);
