#pragma once

#include "game/app_options.h"

// Makes the game with the command line's choices, then start-up, the main
// flow until the player quits, shutdown.
void RunGame(const AppOptions& options);
