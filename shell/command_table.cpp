#include "shell/command_table.h"

#include "commands/cmdfile.h"
#include "commands/define.h"
#include "commands/directory.h"
#include "commands/environment.h"
#include "commands/jobs.h"
#include "commands/prompt.h"
#include "commands/show.h"
#include "commands/small.h"
#include "input/recall.h"
#include "shell/external.h"

// Row order decides what an abbreviation means: SHOW stands before SAY, SD and SET so
// that S alone is SHOW.
const CommandEntry command_table[] = {
    {"@", GETFL_CMD},       {"CD", CD_CMD},       {"CLEAR", CLEAR_CMD}, {"DEFINE", DEFINE_CMD},
    {"DOS", DOS_CMD},       {"EXIT", EXIT_CMD},   {"GETFL", GETFL_CMD}, {"PROMPT", PROMPT_CMD},
    {"QUIT", EXIT_CMD},     {"RECALL", RECALL},   {"SHOW", SHOW_CMD},   {"SAY", SAY_CMD},
    {"SD", SD_CMD},         {"SET", SET_CMD},     {nullptr, nullptr},
};

// Only where programs can stop (the host).  No row above begins as these do, so they change
// what no abbreviation of those means.
const CommandEntry job_command_table[] = {
    {"FG", FG_CMD},
    {"JOBS", JOBS_CMD},
    {nullptr, nullptr},
};
