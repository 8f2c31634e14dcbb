#pragma once

// Start-up, the main flow until the player quits, shutdown.
void RunGame();
