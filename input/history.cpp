#include "input/history.h"

#include "base/heap.h"
#include "base/text.h"
#include "core/messages.h"
#include "platform/platform.h"

CommandHistory command_history = {{}, nullptr, -1, 0};

namespace {

// The file that KOVHIST names, while it is in use.
char* history_file = nullptr;

// F8 past the entries in memory goes on in the file, from its newest line back: the lines
// from file_limit on were searched already (-1: none), and file_hit is the line it brought.
int32_t file_limit = -1;
char* file_hit = nullptr;

void forget_file_search() {
    file_limit = -1;
    heap_free(file_hit);
    file_hit = nullptr;
}

}  // namespace

// Runs once, before anything was stored: the slots are forgotten, not released, which also
// lets a test start afresh on a new heap.
void INIT_HISTORY() {
    for (char*& slot : command_history.slots) slot = nullptr;
    command_history.spare = nullptr;
    command_history.history_position = -1;
    command_history.enabled = 1;
    history_file = nullptr;
    file_limit = -1;
    file_hit = nullptr;
}

char* STR_SAVE(const char* text) {
    return checked_text(text, "STR_SAVE/SAVCMD");
}


void SAVCMD(const char* text) {
    CommandHistory& history = command_history;
    if (!history.enabled) return;
    history.history_position = -1;
    forget_file_search();
    if (history.slots[0] && text_equal(history.slots[0], text)) return;

    // The copy is made before anything moves, so that an exhausted heap stops the program
    // with the store still intact.
    char* copy = STR_SAVE(text);
    // The entry pushed out is kept until the next store, so that a line taken back at once
    // (a blank line into a full history) leaves the slots exactly as they were.
    heap_free(history.spare);
    history.spare = history.slots[kHistorySlots - 1];
    for (int slot = kHistorySlots - 1; slot > 0; --slot) history.slots[slot] = history.slots[slot - 1];
    history.slots[0] = copy;
}

void UNSAVE_CMD() {
    CommandHistory& history = command_history;
    if (!history.slots[0]) return;
    heap_free(history.slots[0]);
    for (int slot = 0; slot < kHistorySlots - 1; ++slot) history.slots[slot] = history.slots[slot + 1];
    history.slots[kHistorySlots - 1] = history.spare;
    history.spare = nullptr;
}

const char* RECALL_STEP(const char* direction) {
    CommandHistory& history = command_history;
    if (!history.enabled) return nullptr;
    if (direction[0] == 'R') {
        int32_t candidate = history.history_position + 1;
        if (candidate >= kHistorySlots || !history.slots[candidate]) return nullptr;
        history.history_position = candidate;
        return history.slots[candidate];
    }
    int32_t candidate = history.history_position - 1;
    if (candidate < 0) {
        history.history_position = -1;
        return nullptr;
    }
    history.history_position = candidate;
    return history.slots[candidate];
}

namespace {

bool begins_with(const char* text, const char* prefix, size_t length) {
    if (!platform::case_sensitive_system()) return text_compare_folded_n(text, prefix, length) == 0;
    for (size_t i = 0; i < length; ++i)
        if (text[i] != prefix[i]) return false;
    return true;
}

// Every line of the file that a command line can hold, oldest first, with its number
// among them; a line too long, with a character refused or a zero byte is passed over
// whole.  The count of lines, or -1 when the file could not be opened (the error number
// says why), -2 when reading it failed.
using LineVisitor = void (*)(const char* line, int32_t index, void* context);

int32_t read_lines(const char* path, LineVisitor visit, void* context) {
    platform::Stream* stream = platform::stream_open(path);
    if (!stream) return -1;
    char line[83];
    int32_t length = 0;
    int32_t count = 0;
    bool whole = true;
    for (;;) {
        int c = platform::stream_get(stream);
        if (c == -1 || c == '\n') {
            if (whole && length) {
                line[length] = 0;
                if (visit) visit(line, count, context);
                ++count;
            }
            length = 0;
            whole = true;
            if (c == -1) break;
        } else if (c < 1 || c == '\r' || length >= 82) {
            whole = false;
        } else {
            line[length++] = static_cast<char>(c);
        }
    }
    bool failed = platform::stream_failed(stream);
    platform::stream_close(stream);
    return failed ? -2 : count;
}

// The file is given up with one warning; the session goes on without it.
void give_up(const char* why) {
    report<Msg::HISTFILE>(static_cast<const char*>(history_file), why);
    heap_free(history_file);
    history_file = nullptr;
}

bool in_memory(const char* text) {
    for (const char* entry : command_history.slots)
        if (entry && text_equal(entry, text)) return true;
    return false;
}

struct FileSearch {
    const char* prefix;
    size_t length;
    int32_t found;
    char line[83];
};

// The newest line before the limit that begins with the prefix, and is neither an entry in
// memory nor the line brought last.
void search_line(const char* line, int32_t index, void* context) {
    FileSearch& search = *static_cast<FileSearch*>(context);
    if (file_limit >= 0 && index >= file_limit) return;
    if (!begins_with(line, search.prefix, search.length) || in_memory(line) || (file_hit && text_equal(line, file_hit)))
        return;
    search.found = index;
    text_copy(search.line, line, sizeof search.line);
}

const char* search_file(const char* prefix, size_t length) {
    if (!history_file || file_limit == 0) return nullptr;
    FileSearch search{prefix, length, -1, {}};
    if (read_lines(history_file, search_line, &search) < 0) {
        give_up("cannot be read");
        return nullptr;
    }
    if (search.found < 0) return nullptr;
    file_limit = search.found;
    heap_free(file_hit);
    file_hit = checked_text(search.line, "HISTORY_SEARCH");
    return file_hit;
}

struct Copy {
    int32_t first;   // the lines from this one on are kept
    int32_t handle;  // the new file, or -1 when the lines go into the history
    bool failed;
};

void copy_line(const char* line, int32_t index, void* context) {
    Copy& copy = *static_cast<Copy*>(context);
    if (index < copy.first) return;
    if (copy.handle < 0)
        SAVCMD(line);
    else if (!copy.failed && !platform::file_write_line(copy.handle, line))
        copy.failed = true;
}

// KOVHISTSIZE, the lines the file keeps; 500 when it is not a number above 0.
int32_t lines_kept() {
    const char* text = platform::env_get("KOVHISTSIZE");
    int32_t value = 0;
    for (; text && *text >= '0' && *text <= '9' && value < 100000; ++text) value = value * 10 + (*text - '0');
    return value > 0 && !*text ? value : 500;
}

// The file cut to its newest lines: they are written to a new file beside it (the name with
// its last character made '$', so that it stays a valid DOS name), which then replaces it,
// so a crash leaves either file whole.
bool cut_file(int32_t first) {
    const char* name = history_file;
    char* spare = checked_text(name, "HISTORY_FILE_START");
    char& last = spare[text_length(spare) - 1];
    last = last == '$' ? '~' : '$';
    Copy copy{first, platform::file_create(spare), false};
    bool done = copy.handle >= 0;
    if (done) {
        done = read_lines(name, copy_line, &copy) >= 0 && !copy.failed;
        done = platform::file_close(copy.handle) && done;
        done = done && platform::file_rename(spare, name);
        if (!done) platform::file_delete(spare);
    }
    heap_free(spare);
    if (!done) give_up("cannot be cut to its newest lines");
    return done;
}

}  // namespace

void HISTORY_FILE_START() {
    const char* path = platform::env_get("KOVHIST");
    if (!path || !*path) return;
    history_file = checked_text(path, "HISTORY_FILE_START");
    int32_t count = read_lines(history_file, nullptr, nullptr);
    // No file yet: the first line entered makes it.
    if (count == -1 && platform::error_number() == 2) return;
    if (count < 0) {
        give_up("cannot be read");
        return;
    }
    const int32_t kept = lines_kept();
    if (count > kept) {
        if (!cut_file(count - kept)) return;
        count = kept;
    }
    Copy load{count - kHistorySlots, -1, false};
    if (read_lines(history_file, copy_line, &load) < 0) give_up("cannot be read");
}

void HISTORY_APPEND(const char* line) {
    if (!history_file) return;
    const char* c = line;
    while (*c == ' ') ++c;
    if (*c && !platform::file_append_line(history_file, line)) give_up("cannot be written");
}

const char* HISTORY_SEARCH(const char* prefix, size_t length, bool from_newest) {
    CommandHistory& history = command_history;
    if (!history.enabled) return nullptr;
    if (from_newest) forget_file_search();
    if (file_limit < 0) {
        for (int32_t slot = from_newest ? 0 : history.history_position + 1; slot < kHistorySlots; ++slot) {
            const char* entry = history.slots[slot];
            if (!entry) break;
            if (begins_with(entry, prefix, length)) {
                history.history_position = slot;
                return entry;
            }
        }
    }
    return search_file(prefix, length);
}

const char* HISTORY_END(bool oldest) {
    CommandHistory& history = command_history;
    if (!history.enabled || !history.slots[0]) return nullptr;
    int32_t slot = 0;
    if (oldest)
        while (slot + 1 < kHistorySlots && history.slots[slot + 1]) ++slot;
    history.history_position = slot;
    return history.slots[slot];
}
