/*
 * Reads the current date and time into one static record and adds the English names. CALENDAR_NOW
 * takes the platform's calendar reading, shifts month and year to their usual numbering, looks up
 * the names from the stored numbers and then adds a separate DOS clock reading. Callers share the
 * record, so a later call changes what an earlier reference shows.
 */
#include "core/calendar.h"

#include "platform/platform.h"

namespace {

constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kShortDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// Static storage: the record exists from the first call on and can never be missing.
CalendarRecord record;

}  // namespace

const char* DAY_NAME(int16_t weekday) { return weekday >= 0 && weekday <= 6 ? kDayNames[weekday] : "*********"; }

const char* SHORT_DAY_NAME(int16_t weekday) {
    return weekday >= 0 && weekday <= 6 ? kShortDayNames[weekday] : "*********";
}

// Months count from 1, so 1 picks index 0, January; a number outside 1..12 gives asterisks instead
// of reading outside the array.
const char* MONTH_NAME(int16_t month) { return month >= 1 && month <= 12 ? kMonthNames[month - 1] : "********"; }

CalendarRecord& CALENDAR_NOW() {
    platform::CalendarTime now;
    platform::calendar_time(now);
    record.second = now.second;
    record.minute = now.minute;
    record.hour = now.hour;
    record.day = now.day;
    // The platform counts months from 0 and MONTH_NAME from 1, so 11 must become 12 before the
    // name lookup below.
    record.month = static_cast<int16_t>(now.month + 1);
    record.year = static_cast<int16_t>(now.year + 1900);
    record.weekday = now.weekday;
    record.year_day = now.year_day;
    record.daylight_saving = now.daylight_saving;
    record.day_name = DAY_NAME(record.weekday);
    record.short_day_name = SHORT_DAY_NAME(record.weekday);
    record.month_name = MONTH_NAME(record.month);
    platform::ClockTime clock = platform::dos_clock();
    record.clock_minute = clock.minute;
    record.clock_hour = clock.hour;
    record.clock_hundredths = clock.hundredths;
    record.clock_second = clock.second;
    return record;
}
