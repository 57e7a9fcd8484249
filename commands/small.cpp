#include "commands/small.h"

#include "base/heap.h"
#include "core/calendar.h"
#include "core/main_loop.h"
#include "core/messages.h"
#include "core/tables.h"

// The text is data: a "%" in it is shown as typed.
int32_t SAY_CMD(const char* text) {
    con_newline();
    con_write(text);
    return 1;
}

int32_t CLEAR_CMD(const char*) {
    BANNER("Running");
    return 1;
}

// Every DEFINE VERIFY toggles, whatever words follow it.
int32_t VERIFY_CMD(const char*) {
    verify_on = verify_on ? 0 : 1;
    report(verify_on ? Msg::VERON : Msg::VEROFF);
    return 1;
}

int32_t SHOW_CMD(const char* text) { return OPT_DISP(show_options, "Show", text); }

// Only the untouched space above the heap's top counts; holes freed below it do not.
int32_t SHOW_CORE(const char*) {
    uint32_t left = heap_bytes_left();
    report(Msg::HEAPLFT, static_cast<unsigned long>(left), static_cast<unsigned long>(left >> 10));
    return 1;
}

int32_t SHOW_TIME(const char*) {
    const CalendarRecord& now = CALENDAR_NOW();
    report(Msg::TIM, now.day_name, now.month_name, now.day, now.year, now.hour, now.minute);
    return 1;
}

int32_t SHOW_VERSION(const char*) {
    report(Msg::VERSION, version_text.c_str());
    return 1;
}
