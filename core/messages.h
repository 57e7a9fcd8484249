// Status messages, colour roles, the banners and the small console helpers every part of
// the shell writes through.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/format.h"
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

// The master list of status messages: severity letter, ident and text, one row a message.
// Each message's whole text is made from its row: "KOV-", the severity letter (I, W, E or F),
// "-", the ident, ", " and the text, so ident and severity cannot drift from the text they
// belong to.  Every text is used exactly as it stands.
#define KOV_MESSAGES(X)                                                         \
    X(E, CNF, "No Command on line")                                             \
    X(I, VERIFY, "%s %s")                                                       \
    X(I, Start, "KOV (%s) %s %s %s %d, %d  %02d:%02d\n")                        \
    X(I, Alldone, "KOV (%s) Terminated %s %s %d, %d  %02d:%02d")                \
    X(F, NOMEM, "Insufficiant dynamic memory in routine %s")                    \
    X(F, RABT, "Program aborted")                                               \
    X(F, INVS, "Invalid Command Syntax")                                        \
    X(W, UKO, "(%s) Unknown %s option")                                         \
    X(E, EXTCMD, "Error Status returned -> %s")                                 \
    X(E, OPNE, "Error opening %s as input: %s")                                 \
    X(I, ADDSYM, "%s: %s (%s) added/changed")                                   \
    X(W, SNF, "%s (%s) not found")                                              \
    X(F, BADS, "Bad set command syntax")                                        \
    X(W, VNF, "%s not found")                                                   \
    X(I, HEAPLFT, "%lu (%luK) heap  bytes remaining")                           \
    X(I, TIM, "%s %s %d, %d  %02d:%02d")                                        \
    X(I, VERON, "Verify turned on")                                             \
    X(I, VEROFF, "Verify turned off")                                           \
    X(I, VERSION, "%s")                                                         \
    /* The environment refused an entry for want of room. */                    \
    X(E, ENVFULL, "No room in environment for %s")                              \
    X(E, LONGCMD, "Command from symbol %s too long")                            \
    /* Typed characters the line could not hold were refused; it waits for Enter. */ \
    X(W, CHLEFT, "Characters left out of the line; Enter again runs it as shown") \
    /* A command-file line not run: the file as named, the line's number, why. */  \
    X(W, LINSKIP, "%s line %d not run: %s")                                     \
    /* Ctrl-C or Ctrl-Break ended the command files being run. */                \
    X(W, CFABT, "Command file %s stopped by Ctrl-C")                            \
    /* A typed line would lose a reference to a symbol that is not defined; it waits. */ \
    X(W, UNDSYM, "Symbol '%s' not defined; Enter again runs the line without it") \
    /* CD or SD could not reach the place named: the user stays where they were. */ \
    X(E, NOCD, "Cannot change directory to %s")                                 \
    X(E, NODRIVE, "Cannot change to drive %s")                                  \
    /* KOVHIST names a file the history cannot use; the session goes on without it. */ \
    X(W, HISTFILE, "History file %s not used from now on: %s")                  \
    /* DOS: the shell could not swap itself out and stays beside its programs. */ \
    X(W, NOSWAP, "No room to swap KOV out: programs run beside it with less memory") \
    /* DOS: the image did not come back from its swap area; KOV ends with 255. */ \
    X(F, SWAPLOST, "The shell could not be brought back from its swap area")   \
    /* DOS: what KOV says when it must end on its own. */                      \
    X(F, STACK, "Stack overflow")                                               \
    X(F, FAULT, "Divide error or invalid instruction")                          \
    /* A definition that found no memory for itself: kind label, name as typed. */ \
    X(E, NOROOM, "%s (%s) not stored: no memory left for it")                  \
    /* SHOW CORE's second line: what names can still have, and what they hold. */ \
    X(I, NAMELFT, "%lu (%luK) names bytes remaining, %lu (%luK) held")         \
    /* DOS: the names could not come back from the swap area (no memory, or it changed). */ \
    X(W, NAMELOST, "Symbols and logical names lost while the program ran")

enum class Msg : uint8_t {
#define KOV_MESSAGE_IDENT(severity, ident, text) ident,
    KOV_MESSAGES(KOV_MESSAGE_IDENT)
#undef KOV_MESSAGE_IDENT
    count  // not a message: the size of the catalogue
};

// The whole texts, formats of format_text, in the order of Msg.
inline constexpr const char* kMessageTexts[] = {
#define KOV_MESSAGE_TEXT(severity, ident, text) "KOV-" #severity "-" #ident ", " text,
    KOV_MESSAGES(KOV_MESSAGE_TEXT)
#undef KOV_MESSAGE_TEXT
};

// Console output.
void con_write(const char* text);
void con_write(const char* text, uint32_t length);
void con_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void con_newline();  // "\n\r"

// The report layout of a message; called through report<id> alone, which checks the arguments.
void report_formatted(Msg id, ...);

const char* message_text(Msg id);
char message_severity(Msg id);

// The colour role a message is shown in: the error colour for E, W and F, the information
// colour for I; the banners use the banner colour.
uint8_t message_colour(Msg id);

// Whether the arguments fit the message's format, for the static checks below.
template <Msg id, typename... Args>
constexpr bool message_takes() {
    return format_accepts<Args...>(kMessageTexts[static_cast<size_t>(id)]);
}

// Every message goes out through one of these three, which refuse at compile time arguments
// the message's format does not take:
//   report<Msg::SNF>(kind, name)         "\n\r", the message's colour, then the text; no line end
//   write_message<Msg::VNF>(name)        the text alone, in the colour already set
//   format_message<Msg::Start>(out, capacity, ...)   the text into an area
template <Msg id, typename... Args>
inline void report(Args... arguments) {
    static_assert(message_takes<id, Args...>(), "these arguments do not fit the message's format");
    report_formatted(id, arguments...);
}

template <Msg id, typename... Args>
inline void write_message(Args... arguments) {
    static_assert(message_takes<id, Args...>(), "these arguments do not fit the message's format");
    con_printf(kMessageTexts[static_cast<size_t>(id)], arguments...);
}

template <Msg id, typename... Args>
inline size_t format_message(char* out, size_t capacity, Args... arguments) {
    static_assert(message_takes<id, Args...>(), "these arguments do not fit the message's format");
    return format_text(out, capacity, kMessageTexts[static_cast<size_t>(id)], arguments...);
}

// The messages only the host gives, about its stopped programs and their terminal: a list of
// their own, in the same form, which only code that runs where programs can stop refers to,
// so that KOV.COM leaves them out.
#define KOV_HOST_MESSAGES(X)                                                    \
    /* A program stopped (vim on Ctrl-Z, a stop signal): its number, its command. */ \
    X(I, STOPPED, "[%d] %s stopped: FG brings it back")                         \
    X(I, NOJOBS, "No stopped programs")                                         \
    X(W, NOJOB, "No stopped program [%s]")                                      \
    X(W, JOBSLEFT, "Programs are stopped: EXIT again ends them")                \
    /* No pseudo-terminal for programs, with the reason. */                     \
    X(W, NOPTY, "No pseudo-terminal for programs: %s")                          \
    /* RECALL on a terminal that cannot show its window. */                    \
    X(W, NOCURSOR, "RECALL needs a terminal that can move its cursor")

enum class HostMsg : uint8_t {
#define KOV_MESSAGE_IDENT(severity, ident, text) ident,
    KOV_HOST_MESSAGES(KOV_MESSAGE_IDENT)
#undef KOV_MESSAGE_IDENT
    count
};

inline constexpr const char* kHostMessageTexts[] = {
#define KOV_MESSAGE_TEXT(severity, ident, text) "KOV-" #severity "-" #ident ", " text,
    KOV_HOST_MESSAGES(KOV_MESSAGE_TEXT)
#undef KOV_MESSAGE_TEXT
};

// The report layout of a whole message text, in the colour of its severity letter.
void report_text(const char* text, ...);

template <HostMsg id, typename... Args>
inline void report(Args... arguments) {
    static_assert(format_accepts<Args...>(kHostMessageTexts[static_cast<size_t>(id)]),
                  "these arguments do not fit the message's format");
    report_text(kHostMessageTexts[static_cast<size_t>(id)], arguments...);
}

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
