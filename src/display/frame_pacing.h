// The millisecond stamp and the frame-time rule that every loop of the game
// paces itself with. (Pumping waits are the event loop's, game/event_loop.h.)
#pragma once

#include <cstdint>

// Milliseconds since stamp (updated in place); 1 when no time has passed.
uint32_t ElapsedSince(uint32_t& stamp);
// The frame-time rule: a whole number of milliseconds for n refreshes, carrying
// the fraction in gScreenEffects.frameFraction.
uint32_t FrameTimeMs(uint32_t n);
