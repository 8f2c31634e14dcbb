// vatt-pack's commands: the table that --help prints and the manual page
// vatt-pack(1) is made from.
#pragma once

#include "help/command_help.h"

const CommandHelp& PackToolHelp();
