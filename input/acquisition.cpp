#include "input/acquisition.h"

#include "base/heap.h"
#include "base/text.h"
#include "core/messages.h"
#include "input/editor.h"
#include "input/history.h"

int32_t cmdfile_active = 0;
platform::Stream* cmdfile_stream = nullptr;
char* cmdfile_name = nullptr;
int32_t cmdfile_line = 0;

namespace {

// The commands of the last line not delivered yet; null when none are pending.
char* pending_remainder = nullptr;

bool is_white(char c) { return (c >= 9 && c <= 13) || c == ' '; }

struct Split {
    const char* piece;  // null when the text held nothing but ";"
    size_t length;
    const char* rest;   // null when nothing is left
};

Split split_commands(const char* text) {
    while (*text == ';') ++text;
    if (!*text) return Split{nullptr, 0, nullptr};
    const char* end = text;
    while (*end && *end != ';') ++end;
    const char* rest = (*end == ';' && end[1]) ? end + 1 : nullptr;
    return Split{text, static_cast<size_t>(end - text), rest};
}

void set_remainder(const char* rest) {
    char* copy = rest ? checked_text(rest, "READ_CMD") : nullptr;
    heap_free(pending_remainder);
    pending_remainder = copy;
}

char* piece_copy(const Split& split) { return checked_text_n(split.piece, split.length, "READ_CMD"); }

// Delivers a cleaned piece of a multi-command line; each such piece enters the history.
int16_t deliver_piece(char* cleaned, char* command, size_t command_size) {
    if (!*cleaned) {
        heap_free(cleaned);
        return RC_NO_COMMAND;
    }
    SAVCMD(cleaned);
    text_copy(command, cleaned, command_size);
    heap_free(cleaned);
    return RC_COMMAND;
}

int16_t take_from_remainder(char* raw_line, int16_t size, char* command, size_t command_size) {
    Split split = split_commands(pending_remainder);
    char* piece = split.piece ? piece_copy(split) : nullptr;
    set_remainder(split.rest);
    if (!piece) return RC_NO_COMMAND;
    text_copy(raw_line, piece, static_cast<size_t>(size));
    heap_free(piece);
    return deliver_piece(CLEAN_LINE(raw_line), command, command_size);
}

// Ctrl-C or Ctrl-Break while command files run, in one of their programs or between their
// lines, ends them all and drops the rest of the line: the next command is typed.  A break
// from before is forgotten, so that it does not stop a file opened after it.
void stop_on_break() {
    bool stop = platform::take_break();
    if (!cmdfile_active && !pending_remainder) return;
    if (platform::take_break_key()) stop = true;
    if (!stop) return;
    if (cmdfile_active) report<Msg::CFABT>(static_cast<const char*>(cmdfile_name));
    end_command_file();
    set_remainder(nullptr);
}

}  // namespace

void open_command_file(platform::Stream* stream, char* name) {
    end_command_file();
    cmdfile_stream = stream;
    cmdfile_name = name;
    cmdfile_active = 1;
    cmdfile_line = 0;
}

void end_command_file() {
    if (cmdfile_stream) platform::stream_close(cmdfile_stream);
    cmdfile_stream = nullptr;
    heap_free(cmdfile_name);
    cmdfile_name = nullptr;
    cmdfile_active = 0;
}

char* CLEAN_LINE(const char* text) {
    while (*text == ' ') ++text;
    char* cleaned = static_cast<char*>(checked_alloc(static_cast<uint32_t>(text_length(text) + 1), "CLEAN_LINE"));
    size_t length = 0;
    bool after_white = false;
    for (; *text && *text != '!'; ++text) {
        if (is_white(*text)) {
            if (!after_white) cleaned[length++] = ' ';
            after_white = true;
        } else {
            cleaned[length++] = *text;
            after_white = false;
        }
    }
    cleaned[length] = 0;
    return cleaned;
}

int16_t READ_FILE_LINE(platform::Stream* stream, char* buffer, int16_t limit) {
    const int16_t most = static_cast<int16_t>(limit - 1);
    int16_t length = 0;
    bool refused = false, too_long = false, read_any = false;
    // The whole line is read, whatever it holds: a line is run whole or not at all, and
    // never cut into a command of its own.
    for (;;) {
        int c = platform::stream_get(stream);
        if (c == -1) break;
        read_any = true;
        if (c == '\n') break;
        if (c == platform::stream_refused) {
            refused = true;
        } else if (length < most) {
            buffer[length++] = static_cast<char>(c);
        } else {
            too_long = true;
        }
    }
    buffer[length] = 0;
    // A last line without a line feed is still a line; only a read that found nothing
    // at all ends the file.  A read error with nothing read ends it too, or the shell
    // would read the failing file for ever.
    if (!read_any && (platform::stream_at_end(stream) || platform::stream_failed(stream))) return -1;
    if (refused || too_long) {
        buffer[0] = 0;
        return refused ? RC_LINE_REFUSED : RC_LINE_TOO_LONG;
    }
    return platform::stream_failed(stream) ? 1 : 0;
}

int16_t READ_CMD(char* raw_line, int16_t size, char* command, int16_t command_size) {
    const size_t command_room = static_cast<size_t>(command_size);
    raw_line[0] = 0;
    command[0] = 0;
    stop_on_break();
    if (pending_remainder) return take_from_remainder(raw_line, size, command, command_room);

    if (cmdfile_active) {
        int16_t result = READ_FILE_LINE(cmdfile_stream, raw_line, static_cast<int16_t>(size - 1));
        if (result == -1) {
            end_command_file();
            return RC_END_OF_FILE;
        }
        ++cmdfile_line;
        if (result == RC_LINE_REFUSED || result == RC_LINE_TOO_LONG) {
            report<Msg::LINSKIP>(static_cast<const char*>(cmdfile_name), static_cast<int>(cmdfile_line),
                   result == RC_LINE_REFUSED ? "a character it cannot hold" : "longer than a command line");
            return RC_NO_COMMAND;
        }
    } else {
        READ_KEYBOARD(raw_line, size);
    }
    recall_text.clear();

    char* cleaned = CLEAN_LINE(raw_line);
    if (!*cleaned) {
        heap_free(cleaned);
        // The editor stored the line as typed; a line without a command is not kept.
        if (!cmdfile_active) UNSAVE_CMD();
        return RC_NO_COMMAND;
    }

    char* line = checked_text_concat(cleaned, ";", "READ_CMD");
    heap_free(cleaned);
    Split split = split_commands(line);
    if (!split.piece) {
        heap_free(line);
        return RC_NO_COMMAND;
    }
    if (!split.rest) {
        text_copy(command, split.piece, split.length + 1 < command_room ? split.length + 1 : command_room);
        heap_free(line);
        return RC_COMMAND;
    }
    char* piece = piece_copy(split);
    set_remainder(split.rest);
    heap_free(line);
    char* cleaned_piece = CLEAN_LINE(piece);
    heap_free(piece);
    return deliver_piece(cleaned_piece, command, command_room);
}

void reset_acquisition() {
    pending_remainder = nullptr;
    cmdfile_active = 0;
    cmdfile_stream = nullptr;
    cmdfile_name = nullptr;
    cmdfile_line = 0;
}
