// The one-message pump, the millisecond stamp and the frame-time rule that
// every loop of the game paces itself with.
#pragma once

#include <cstdint>

// Handles at most one pending window event (key-down, focus, close request).
void PumpMessage();
// The same; 1 when an event was handled, 0 when none was waiting.
int32_t PumpOneMessage();
// Milliseconds since stamp (updated in place); 1 when no time has passed.
uint32_t ElapsedSince(uint32_t& stamp, int32_t pump);
// The frame-time rule: a whole number of milliseconds for n refreshes, carrying
// the fraction in screenEffects.frameFraction.
uint32_t FrameTimeMs(uint32_t n);
// Pumps events until the clock reaches stamp + ms (the pumping wait of the
// logo and play loops). Under the virtual clock the time passes at once.
void PumpUntil(uint32_t stamp, uint32_t ms);
