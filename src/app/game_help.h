// The game's command line: the table that --help prints and the manual page
// vatterbine(6) is made from. An option the table does not hold is refused.
#pragma once

#include "help/command_help.h"

const CommandHelp& GameHelp();
