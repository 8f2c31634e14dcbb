// The game the unit tests run screens, play and files on: one for the whole
// test program, made as start-up makes it (its forced exit wired) but with no
// devices brought up. Suites set the parts they use.
#pragma once

#include "game/game.h"

Game& TestGame();
