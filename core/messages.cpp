#include "core/messages.h"

#include <cstdarg>

#include "base/format.h"
#include "base/heap.h"
#include "core/calendar.h"
#include "core/display.h"
#include "platform/platform.h"

ColourRoles colours;
uint8_t colour_on = 1;
uint8_t current_colour = 7;
TextBuf<21> version_text;

namespace {

constexpr ColourRoles kPalette{12, 14, 2, 15, 13};

constexpr const char* kMessages[] = {
    "KOV-E-CNF, No Command on line",
    "KOV-I-VERIFY, %s %s",
    "KOV-I-Start, KOV (%s) %s %s %s %d, %d  %02d:%02d\n",
    "KOV-I-Alldone, KOV (%s) Terminated %s %s %d, %d  %02d:%02d",
    "KOV-F-NOMEM, Insufficiant dynamic memory in routine %s",
    "KOV-F-RABT, Program aborted",
    "KOV-F-INVS, Invalid Command Syntax",
    "KOV-W-UKO, (%s) Unknown %s option",
    "KOV-E-EXTCMD, Error Status returned -> %s",
    "KOV-E-OPNE, Error opening %s as input: %s",
    "KOV-I-ADDSYM, %s: %s (%s) added/changed",
    "KOV-W-SNF, %s (%s) not found",
    "KOV-F-BADS, Bad set command syntax",
    "KOV-W-VNF, %s not found",
    "KOV-I-HEAPLFT, %lu (%luK) heap  bytes remaining",
    "KOV-I-TIM, %s %s %d, %d  %02d:%02d",
    "KOV-I-VERON, Verify turned on",
    "KOV-I-VEROFF, Verify turned off",
    "KOV-I-VERSION, %s",
    // The environment refused an entry for want of room.
    "KOV-E-ENVFULL, No room in environment for %s",
    "KOV-E-LONGCMD, Command from symbol %s too long",
};

static_assert(sizeof kMessages / sizeof kMessages[0] == static_cast<size_t>(Msg::count),
              "one catalogue row for every message");

void con_vprintf(const char* format, va_list arguments) {
    char buffer[300];
    size_t length = format_text_v(buffer, sizeof buffer, format, arguments);
    platform::console_write(buffer, length);
}

}  // namespace

const char* message_text(Msg id) { return kMessages[static_cast<uint8_t>(id)]; }

char message_severity(Msg id) { return message_text(id)[4]; }

uint8_t message_colour(Msg id) {
    if (id == Msg::Start || id == Msg::Alldone) return colours.banner;
    return message_severity(id) == 'I' ? colours.information : colours.error;
}

void con_write(const char* text) { platform::console_write(text, text_length(text)); }
void con_write(const char* text, uint32_t length) { platform::console_write(text, length); }
void con_newline() { con_write("\n\r"); }

void con_printf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    con_vprintf(format, arguments);
    va_end(arguments);
}

void report(Msg id, ...) {
    con_newline();
    PUT_COLORED(message_colour(id), "");
    va_list arguments;
    va_start(arguments, id);
    con_vprintf(message_text(id), arguments);
    va_end(arguments);
}

void PUT_COLORED(uint8_t colour, const char* text) {
    platform::console_set_colour(colour);
    current_colour = colour;
    if (*text) con_write(text);
}

int32_t SET_COLOURS(int32_t flag) {
    colour_on = flag ? 1 : 0;
    if (monochrome) colour_on = 0;
    if (!colour_on) {
        colours = ColourRoles{};
    } else {
        colours = kPalette;
        colour_on = 1;
    }
    return 1;
}

namespace {
char banner_buffer[166];
}

void BANNER(const char* word) {
    const CalendarRecord& now = CALENDAR_NOW();
    format_text(banner_buffer, sizeof banner_buffer, message_text(Msg::Start), version_text.c_str(), word,
                now.day_name, now.month_name, now.day, now.year, now.hour, now.minute);
    CLEAR_SCREEN(colours.input);
    GOTO_POS(1, 1);
    PUT_COLORED(colours.banner, banner_buffer);
}

void close_session() {
    const CalendarRecord& now = CALENDAR_NOW();
    format_text(banner_buffer, sizeof banner_buffer, message_text(Msg::Alldone), version_text.c_str(),
                now.day_name, now.month_name, now.day, now.year, now.hour, now.minute);
    con_newline();
    PUT_COLORED(colours.banner, banner_buffer);
    con_newline();
    PUT_COLORED(7, " ");
    platform::exit_program(0);
}

void NOMEM_ABORT(const char* routine) {
    report(Msg::NOMEM, routine);
    con_newline();
    PUT_COLORED(colours.error, message_text(Msg::RABT));
    // Left as EXIT leaves it: light grey, and whatever comes next on a row of its own.
    con_newline();
    PUT_COLORED(7, " ");
    platform::exit_program(255);
}

int32_t INVALID_SYNTAX() {
    report(Msg::INVS);
    return 0;
}

void CLEAR_SCREEN(uint8_t colour) {
    if (colour == 0) colour = 7;
    platform::console_set_colour(colour);
    platform::console_clear_screen();
    current_colour = colour;
}

void GOTO_POS(uint8_t row, uint8_t column) {
    if (row >= 1 && column >= 1) platform::console_goto(platform::CursorPos{row, column});
}

void reset_messages() {
    colours = ColourRoles{};
    colour_on = 1;
    current_colour = 7;
    version_text.clear();
}

void init_version_text() {
    version_text.clear();
    version_text.append("V3.5.1QX/");
    version_text.append("BC");
}

char* checked_text(const char* text, const char* routine) {
    char* copy = heap_text(text);
    if (!copy) NOMEM_ABORT(routine);
    return copy;
}

void* checked_alloc(uint32_t size, const char* routine) {
    void* block = heap_alloc(size);
    if (!block) NOMEM_ABORT(routine);
    return block;
}
