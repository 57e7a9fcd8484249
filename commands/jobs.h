// FG and JOBS, where programs can stop (the host); and EXIT's pause while some are stopped.
#pragma once

#include <cstdint>

#include "core/messages.h"
#include "platform/platform.h"

// Lists the stopped programs, the newest (the one FG alone brings back) marked "+".
int32_t JOBS_CMD(const char* text);

// Brings a stopped program back: the newest, or the one with the number given ("2" or "%2").
int32_t FG_CMD(const char* text);

// job_stops() when EXIT last said that programs are stopped.
extern uint32_t stops_warned;

// True when EXIT is to say first that programs are stopped: once after each new stop, so
// that an EXIT right after the warning ends them.  Inline, so that where programs never stop
// (DOS) nothing of it is built.
inline bool stopped_programs_hold_exit() {
    if (platform::job_count() == 0 || platform::job_stops() == stops_warned) return false;
    stops_warned = platform::job_stops();
    report<HostMsg::JOBSLEFT>();
    return true;
}
