#include "input/prompt.h"

#include "base/limits.h"
#include "base/format.h"
#include "core/calendar.h"
#include "platform/platform.h"

TextBuf<kPromptSize> prompt_text;

namespace {

// At most 81 characters; whatever a long setting renders beyond that is cut.
TextBuf<kLongestLine> rendered;

}  // namespace

const char* RENDER_PROMPT() {
    rendered.clear();
    const char* setting = platform::env_get("PROMPT");
    if (!setting) return rendered.c_str();
    for (const char* p = setting; *p; ++p) {
        if (*p != '$') {
            rendered.append(*p);
            continue;
        }
        // A "$" at the very end has no code after it and shows nothing.
        if (!p[1]) break;
        PROMPT_CODE(*++p);
    }
    return rendered.c_str();
}

void PROMPT_CODE(char code) {
    char piece[40];
    switch (upper_ascii(code)) {
    case '$': rendered.append('$'); break;
    case 'B': rendered.append('|'); break;
    case 'D': {
        const CalendarRecord& now = CALENDAR_NOW();
        format_text(piece, sizeof piece, "%s %d-%02d-%d", now.short_day_name, now.month, now.day, now.year);
        rendered.append(piece);
        break;
    }
    case 'E': rendered.append('\x1b'); break;
    case 'G': rendered.append('>'); break;
    // A backspace: the character before it is taken out of the prompt, as a console would
    // show it, rather than drawn as the glyph of 08h.
    case 'H':
        if (!rendered.empty()) rendered.truncate(rendered.length() - 1);
        break;
    case 'L': rendered.append('<'); break;
    case 'N':
    case 'P': {
        char directory[81];
        if (!platform::current_directory(directory, sizeof directory)) break;
        if (upper_ascii(code) == 'N')
            rendered.append(directory[0]);
        else
            rendered.append(directory);
        break;
    }
    case 'Q': rendered.append('='); break;
    case 'T': {
        const CalendarRecord& now = CALENDAR_NOW();
        format_text(piece, sizeof piece, "%2d:%02d:%02d.%02d", now.clock_hour, now.clock_minute, now.clock_second,
                    now.clock_hundredths);
        rendered.append(piece);
        break;
    }
    case '_': rendered.append("\r\n"); break;
    default: break;  // an unknown code and its "$" both vanish
    }
}

void refresh_prompt() {
    prompt_text.clear();
    prompt_text.append(RENDER_PROMPT());
}
