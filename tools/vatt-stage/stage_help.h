// vatt-stage's commands: the table that --help and the usage print and the
// manual page vatt-stage(1) is made from.
#pragma once

#include "help/command_help.h"

const CommandHelp& StageToolHelp();
