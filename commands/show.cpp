#include "commands/show.h"

#include "base/heap.h"
#include "commands/define.h"
#include "commands/environment.h"
#include "core/calendar.h"
#include "core/messages.h"
#include "names/name_table.h"
#include "platform/platform.h"

int32_t show_logical(const char* text) { return SHOW_NAMES(logical_table, "Logical", text); }

int32_t show_symbol(const char* text) { return SHOW_NAMES(symbol_table, "Symbol", text); }

// The first row that begins with the typed word wins, so the order decides abbreviations: "S"
// finds SYMBOL. The null row ends the search.
const CommandEntry show_options[] = {
    {"CORE", SHOW_CORE},       {"DATE", SHOW_TIME},     {"ENVIRONMENT", SHOW_ENV}, {"LOGICAL", show_logical},
    {"SYMBOL", show_symbol},   {"TIME", SHOW_TIME},     {"VERSION", SHOW_VERSION}, {nullptr, nullptr},
};

int32_t SHOW_CMD(const char* text) { return OPT_DISP(show_options, "Show", text); }

// Only the untouched space above the heap's top counts; holes freed below it do not.  The
// names have memory of their own, shown on a second line.
int32_t SHOW_CORE(const char*) {
    uint32_t left = heap_bytes_left();
    report<Msg::HEAPLFT>(static_cast<unsigned long>(left), static_cast<unsigned long>(left >> 10));
    platform::NamesMemory names = platform::names_memory();
    report<Msg::NAMELFT>(names.left, names.left >> 10, names.held, names.held >> 10);
    return 1;
}

int32_t SHOW_TIME(const char*) {
    const CalendarRecord& now = CALENDAR_NOW();
    report<Msg::TIM>(now.day_name, now.month_name, now.day, now.year, now.hour, now.minute);
    return 1;
}

int32_t SHOW_VERSION(const char*) {
    report<Msg::VERSION>(version_text.c_str());
    return 1;
}
