// The records the play tests play on: one stage and one progress (with the
// attempt's counts) for the whole test program, handed by reference to what
// is tested, as the game hands its own.
#pragma once

#include "play/stage.h"

inline Stage stage;
inline Progress progress;
