// The DOS date and clock.
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace platform {

using namespace dos;

namespace {

constexpr int16_t days_before_month[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

struct DosDate {
    uint16_t year;
    uint8_t month, day;  // 1-based, as DOS gives them
    uint8_t weekday;     // Sunday is 0
    bool operator!=(const DosDate& other) const {
        return year != other.year || month != other.month || day != other.day;
    }
};

DosDate dos_date() {
    call(0x21, 0x2a00);
    return DosDate{cx(), uint8_t(dx() >> 8), uint8_t(dx()), uint8_t(ax())};
}

bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

ClockTime dos_clock() {
    call(0x21, 0x2c00);
    return ClockTime{uint8_t(cx() >> 8), uint8_t(cx()), uint8_t(dx() >> 8), uint8_t(dx())};
}

void calendar_time(CalendarTime& result) {
    // Read the date on both sides of the clock, so that midnight cannot fall between them.
    DosDate date = dos_date();
    ClockTime clock = dos_clock();
    DosDate again = dos_date();
    if (again != date) {
        date = again;
        clock = dos_clock();
    }
    int year = date.year;
    int month = date.month >= 1 && date.month <= 12 ? date.month - 1 : 0;
    int year_day = days_before_month[month] + date.day - 1 + (month > 1 && leap_year(year) ? 1 : 0);
    result.second = clock.second;
    result.minute = clock.minute;
    result.hour = clock.hour;
    result.day = date.day;
    result.month = int16_t(month);
    result.year = int16_t(year - 1900);
    result.weekday = date.weekday;
    result.year_day = int16_t(year_day);
    result.daylight_saving = 0;
}

}  // namespace platform
