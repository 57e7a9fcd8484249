/*
 * Puts the shell's text on the console: plain writes, formatted messages in the colour of their
 * severity, and the two banners. Message texts pass through one formatter to the platform, while
 * PUT_COLORED and CLEAR_SCREEN keep current_colour in step with the colour set there. The colour
 * roles stay at 7 until SET_COLOURS fills them, and init_version_text must run before a banner can
 * show the version. The checked allocators end in NOMEM_ABORT when the heap gives nothing.
 */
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

// In the field order of ColourRoles: error 12, banner 14, input 2, prompt 15, information 13.
constexpr ColourRoles kPalette{12, 14, 2, 15, 13};

// The formatter gets 300 bytes for the whole text; con_write has no such limit.
void con_vprintf(const char* format, va_list arguments) {
    char buffer[300];
    size_t length = format_text_v(buffer, sizeof buffer, format, arguments);
    platform::console_write(buffer, length);
}

}  // namespace

const char* message_text(Msg id) { return kMessageTexts[static_cast<uint8_t>(id)]; }

// Index 4 is the letter after "KOV-": 'E' in "KOV-E-CNF, ...".
char message_severity(Msg id) { return message_text(id)[4]; }

// Both banners have severity I, so they must be tested before the letter is.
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

void report_formatted(Msg id, ...) {
    con_newline();
    PUT_COLORED(message_colour(id), "");
    va_list arguments;
    va_start(arguments, id);
    con_vprintf(message_text(id), arguments);
    va_end(arguments);
}

// Host messages have a table of their own that message_colour cannot index, so the severity is
// read from the text itself.
void report_text(const char* text, ...) {
    con_newline();
    PUT_COLORED(text[4] == 'I' ? colours.information : colours.error, "");
    va_list arguments;
    va_start(arguments, text);
    con_vprintf(text, arguments);
    va_end(arguments);
}

// An empty text only changes the colour, for output that the caller writes next.
void PUT_COLORED(uint8_t colour, const char* text) {
    platform::console_set_colour(colour);
    current_colour = colour;
    if (*text) con_write(text);
}

// A monochrome display overrides the flag, so the display must be detected first. With colour off,
// each role goes back to 7.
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
// Shared by both banners; each formats its text afresh before writing it.
char banner_buffer[166];
}

void BANNER(const char* word) {
    const CalendarRecord& now = CALENDAR_NOW();
    format_message<Msg::Start>(banner_buffer, sizeof banner_buffer, version_text.c_str(), word, now.day_name,
                               now.month_name, now.day, now.year, now.hour, now.minute);
    CLEAR_SCREEN(colours.input);
    GOTO_POS(1, 1);
    PUT_COLORED(colours.banner, banner_buffer);
}

void close_session() {
    const CalendarRecord& now = CALENDAR_NOW();
    format_message<Msg::Alldone>(banner_buffer, sizeof banner_buffer, version_text.c_str(), now.day_name,
                                 now.month_name, now.day, now.year, now.hour, now.minute);
    con_newline();
    PUT_COLORED(colours.banner, banner_buffer);
    con_newline();
    // The blank makes one character go out in colour 7; an empty text would only set the colour.
    PUT_COLORED(7, " ");
    platform::exit_program(0);
}

// Does not return: status 255 tells this end from the 0 of close_session.
void NOMEM_ABORT(const char* routine) {
    report<Msg::NOMEM>(routine);
    con_newline();
    PUT_COLORED(colours.error, message_text(Msg::RABT));
    // Left as EXIT leaves it: light grey, and whatever comes next on a row of its own.
    con_newline();
    PUT_COLORED(7, " ");
    platform::exit_program(255);
}

int32_t INVALID_SYNTAX() {
    report<Msg::INVS>();
    return 0;
}

// Colour 0 is replaced by 7, and current_colour records the one really used.
void CLEAR_SCREEN(uint8_t colour) {
    if (colour == 0) colour = 7;
    platform::console_set_colour(colour);
    platform::console_clear_screen();
    current_colour = colour;
}

// Rows and columns count from 1; a 0 in either leaves the cursor where it is.
void GOTO_POS(uint8_t row, uint8_t column) {
    if (row >= 1 && column >= 1) platform::console_goto(platform::CursorPos{row, column});
}

void reset_messages() {
    colours = ColourRoles{};
    colour_on = 1;
    current_colour = 7;
    version_text.clear();
}

// Clearing first keeps a second call from appending the text twice.
void init_version_text() {
    version_text.clear();
    version_text.append("V3.5.1QX/");
    version_text.append("BC");
}

namespace {
// NOMEM_ABORT never returns, so a block handed back is not null.
void* present_or_abort(void* block, const char* routine) {
    if (!block) NOMEM_ABORT(routine);
    return block;
}
}  // namespace

// The copy is the caller's, to be released with heap_free.
char* checked_text(const char* text, const char* routine) {
    return static_cast<char*>(present_or_abort(heap_text(text), routine));
}

char* checked_text_n(const char* text, size_t length, const char* routine) {
    return static_cast<char*>(present_or_abort(heap_text_n(text, length), routine));
}

char* checked_text_concat(const char* first, const char* second, const char* routine) {
    return static_cast<char*>(present_or_abort(heap_text_concat(first, second), routine));
}

void* checked_alloc(uint32_t size, const char* routine) { return present_or_abort(heap_alloc(size), routine); }

