// The built-in commands, in the order that decides what an abbreviation means.
#pragma once

#include "core/tables.h"

extern const CommandEntry command_table[];
