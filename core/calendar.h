// The broken-down local date and time, with the English names, as one shared record.
#pragma once

#include <cstdint>

struct CalendarRecord {
    int16_t second;
    int16_t minute;
    int16_t hour;
    int16_t day;
    int16_t month;  // 1..12
    int16_t year;   // full year
    int16_t weekday;
    int16_t year_day;
    int16_t daylight_saving;
    const char* day_name;
    const char* short_day_name;
    const char* month_name;
    uint8_t clock_minute;
    uint8_t clock_hour;
    uint8_t clock_hundredths;
    uint8_t clock_second;
};

const char* DAY_NAME(int16_t weekday);
const char* SHORT_DAY_NAME(int16_t weekday);
const char* MONTH_NAME(int16_t month);

// Fills the one record afresh and returns it; every call returns the same record.
CalendarRecord& CALENDAR_NOW();
