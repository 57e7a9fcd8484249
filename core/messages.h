// Status messages, colour roles, the banners and the small console helpers every part of
// the shell writes through.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/text.h"

// The five colour roles, in role order; all 7 until SET_COLOURS runs.
struct ColourRoles {
    uint8_t error = 7;
    uint8_t banner = 7;
    uint8_t input = 7;
    uint8_t prompt = 7;
    uint8_t information = 7;
};

extern ColourRoles colours;
extern uint8_t colour_on;
extern uint8_t current_colour;
extern TextBuf<21> version_text;

// The master list of status messages.  Every text is used exactly as it stands.
enum class Msg : uint8_t {
    CNF, VERIFY, Start, Alldone, NOMEM, RABT, INVS, UKO, EXTCMD, OPNE, ADDSYM, SNF, BADS, VNF,
    HEAPLFT, TIM, VERON, VEROFF, VERSION, ENVFULL, LONGCMD,
    count  // not a message: the size of the catalogue
};

// The whole message, a format: "KOV-", the severity letter (I, W, E or F), "-", the ident,
// ", " and the text.  The catalogue holds nothing else, so ident and severity cannot drift
// from the text they belong to.
const char* message_text(Msg id);
char message_severity(Msg id);

// The colour role a message is shown in: the error colour for E, W and F, the information
// colour for I; the banners use the banner colour.
uint8_t message_colour(Msg id);

// The message layout: "\n\r", the message's colour, then the formatted text; no line end.
void report(Msg id, ...);

// Console output.
void con_write(const char* text);
void con_write(const char* text, uint32_t length);
void con_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void con_newline();  // "\n\r"

void PUT_COLORED(uint8_t colour, const char* text);
int32_t SET_COLOURS(int32_t flag);
void BANNER(const char* word);
// The closing banner, then the program ends with status 0.
[[noreturn]] void close_session();
[[noreturn]] void NOMEM_ABORT(const char* routine);
int32_t INVALID_SYNTAX();
void CLEAR_SCREEN(uint8_t colour);
void GOTO_POS(uint8_t row, uint8_t column);

// The colour roles and version_text as before start-up.
void reset_messages();

// Forms version_text.
void init_version_text();

// Every allocation that cannot go on without its memory goes through one of these: they stop
// through NOMEM_ABORT, naming the routine, instead of returning null.
char* checked_text(const char* text, const char* routine);
char* checked_text_n(const char* text, size_t length, const char* routine);
char* checked_text_concat(const char* first, const char* second, const char* routine);
void* checked_alloc(uint32_t size, const char* routine);
// The environment's room comes out of the heap as well.
void checked_env_set(const char* entry, const char* routine);
