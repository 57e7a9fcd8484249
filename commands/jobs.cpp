/*
 * Lists the stopped programs the platform holds and resumes one of them. Both commands read the
 * platform's job list afresh, taking its last entry as the newest. FG picks a job, shows its
 * command, resumes it by number and passes the result to report_command_processor.
 */
#include "commands/jobs.h"

#include "core/comspec.h"
#include "core/messages.h"
#include "platform/platform.h"

namespace {

// A search that fails may leave another job in found, so it counts only on true.
bool find_job(uint16_t number, platform::Job& found) {
    for (size_t i = 0, count = platform::job_count(); i < count; ++i) {
        found = platform::job_at(i);
        if (found.number == number) return true;
    }
    return false;
}

}  // namespace

int32_t JOBS_CMD(const char*) {
    size_t count = platform::job_count();
    if (count == 0) report<HostMsg::NOJOBS>();
    for (size_t i = 0; i < count; ++i) {
        platform::Job job = platform::job_at(i);
        con_newline();
        PUT_COLORED(colours.information, "");
        con_printf("[%d]%c ", static_cast<int>(job.number), i + 1 == count ? '+' : ' ');
        con_write(job.command);
    }
    return 1;
}

int32_t FG_CMD(const char* text) {
    size_t count = platform::job_count();
    if (count == 0) {
        report<HostMsg::NOJOBS>();
        return -1;
    }
    while (*text == ' ') ++text;
    char word[8] = {};
    size_t length = 0;
    for (const char* at = *text == '%' ? text + 1 : text; *at && *at != ' ' && length + 1 < sizeof word; ++at)
        word[length++] = *at;
    platform::Job job = platform::job_at(count - 1);
    if (length > 0) {
        uint32_t number = 0;
        // A character that is no digit gives 0x10000, which no job number can reach, and ends the
        // loop: "2x" goes 2, then 65536, and is refused. The same limit keeps number from
        // overflowing.
        for (size_t i = 0; i < length && number <= 0xFFFF; ++i)
            number = word[i] >= '0' && word[i] <= '9' ? number * 10 + static_cast<uint32_t>(word[i] - '0') : 0x10000;
        if (number > 0xFFFF || !find_job(static_cast<uint16_t>(number), job)) {
            report<HostMsg::NOJOB>(word);
            return -1;
        }
    }
    // As a shell's fg does: the command that goes on, then its output on a fresh row.
    con_newline();
    PUT_COLORED(colours.input, job.command);
    con_newline();
    platform::console_clear_to_end_of_row();
    con_write("\r");
    // report_command_processor may explain a failure by this number, so an older error must not
    // remain.
    platform::set_error_number(0);
    return report_command_processor(platform::job_resume(job.number));
}

uint32_t stops_warned = 0;
