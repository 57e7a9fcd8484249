// The local time, as the calendar conversion and DOS function 2Ch report it.
#include <sys/time.h>

#include <ctime>

#include "platform/platform.h"

namespace platform {

void calendar_time(CalendarTime& result) {
    time_t now = time(nullptr);
    tm local{};
    // One reading of the clock is broken down once, so the fields cannot straddle a midnight or a
    // change of year.
    localtime_r(&now, &local);
    result.second = static_cast<int16_t>(local.tm_sec);
    result.minute = static_cast<int16_t>(local.tm_min);
    result.hour = static_cast<int16_t>(local.tm_hour);
    result.day = static_cast<int16_t>(local.tm_mday);
    result.month = static_cast<int16_t>(local.tm_mon);
    result.year = static_cast<int16_t>(local.tm_year);
    result.weekday = static_cast<int16_t>(local.tm_wday);
    result.year_day = static_cast<int16_t>(local.tm_yday);
    // tm_isdst is negative when the zone data cannot tell; that counts as 0, like standard time.
    result.daylight_saving = static_cast<int16_t>(local.tm_isdst > 0 ? 1 : 0);
}

ClockTime dos_clock() {
    timeval now{};
    // Seconds and hundredths come from this same reading, so they belong together.
    gettimeofday(&now, nullptr);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // Microseconds are cut, not rounded: 999999 / 10000 gives 99, so hundredths stay within 0..99.
    return ClockTime{static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                     static_cast<uint8_t>(local.tm_sec), static_cast<uint8_t>(now.tv_usec / 10000)};
}

}  // namespace platform
