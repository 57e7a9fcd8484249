#include "commands/cmdfile.h"

#include "base/heap.h"
#include "base/text.h"
#include "core/error_texts.h"
#include "core/messages.h"
#include "input/acquisition.h"
#include "names/name_table.h"
#include "names/translate.h"
#include "platform/platform.h"

int32_t quiet_open = 0;
char* home_dir = nullptr;
char* cmdfile_dir = nullptr;

namespace {

platform::Stream* open_in(const char* directory, const char* bare_name) {
    char* path = checked_text_concat(directory, bare_name, "GETFL_CMD");
    platform::Stream* stream = platform::stream_open(path);
    heap_free(path);
    return stream;
}

// Copies at most limit characters of source into the part, which holds limit and its zero.
void take_part(char* part, const char* source, size_t count, size_t limit) {
    if (count > limit) count = limit;
    for (size_t i = 0; i < count; ++i) part[i] = source[i];
    part[count] = 0;
}

}  // namespace

int32_t GETFL_CMD(const char* text) {
    char* translated = TRANSLATE_LOGICALS(logical_table, text, ":");
    char* copy = checked_text_concat(translated, "!", "GETFL_CMD");
    heap_free(translated);

    // The copy keeps only the file name, upper-cased (kept as typed where file names tell
    // upper from lower case); it names the open file from now on.
    const bool keep_case = platform::case_sensitive_system();
    const char* start = copy;
    while (*start == ' ') ++start;
    char* out = copy;
    for (; *start && *start != ' ' && *start != '!'; ++start) *out++ = keep_case ? *start : upper_ascii(*start);
    *out = 0;
    const char* name = copy;

    // "@" alone in a DOS batch file is an empty line, and so it is here: nothing happens and
    // a command file being read goes on.
    if (!*name) {
        heap_free(copy);
        return -1;
    }

    end_command_file();

    platform::Stream* stream = FIND_CMDFILE(name, "rt");
    int error = platform::error_number();
    if (stream) {
        open_command_file(stream, copy);
        return 1;
    }

    if (!quiet_open) report<Msg::OPNE>(name, error_text(error));
    heap_free(copy);
    return -1;
}

// Only "rt" is ever asked for, and the platform's streams are all text-mode read streams.
platform::Stream* FIND_CMDFILE(const char* name, const char*) {
    platform::Stream* stream = platform::stream_open(name);
    if (stream) return stream;

    FileSpec parts;
    SPLIT_FILESPEC(name, parts);
    if (parts.drive[0] || parts.directory[0]) return nullptr;

    TextBuf<sizeof parts.name + sizeof parts.extension> bare;
    bare.append(parts.name);
    bare.append(parts.extension);

    stream = open_in(cmdfile_dir ? cmdfile_dir : "", bare.c_str());
    if (stream) return stream;
    if (!home_dir || !*home_dir) return nullptr;
    return open_in(home_dir, bare.c_str());
}

void SPLIT_FILESPEC(const char* filespec, FileSpec& parts) {
    parts.drive[0] = parts.directory[0] = parts.name[0] = parts.extension[0] = 0;
    const char* rest = filespec;

    if (const char* colon = text_find(rest, ':')) {
        take_part(parts.drive, rest, static_cast<size_t>(colon - rest) + 1, sizeof parts.drive - 1);
        rest = colon + 1;
    }

    const char* last_backslash = nullptr;
    for (const char* p = rest; *p; ++p)
        if (*p == '\\') last_backslash = p;
    if (last_backslash) {
        take_part(parts.directory, rest, static_cast<size_t>(last_backslash - rest) + 1, sizeof parts.directory - 1);
        rest = last_backslash + 1;
    }

    const char* dot = text_find(rest, '.');
    if (dot) {
        take_part(parts.name, rest, static_cast<size_t>(dot - rest), sizeof parts.name - 1);
        take_part(parts.extension, dot, text_length(dot), sizeof parts.extension - 1);
    } else {
        take_part(parts.name, rest, text_length(rest), sizeof parts.name - 1);
    }
}

char* INIT_CMDFILE_DIR() {
    const char* value = platform::env_get("KOVDIR");
    if (!value) value = "";
    size_t length = text_length(value);
    bool needs_backslash = length > 0 && value[length - 1] != '\\';
    char* directory = checked_text_concat(value, needs_backslash ? "\\" : "", "INIT_CMDFILE_DIR");
    if (!platform::case_sensitive_system()) upper_ascii_in_place(directory);
    return directory;
}

namespace {

// The start-up file in one folder, under its DOS name or the way POSIX users spell it.
platform::Stream* startup_file_in(const char* directory) {
    if (!*directory) return nullptr;
    platform::Stream* stream = open_in(directory, "KOVSETUP.DAT");
    return stream ? stream : open_in(directory, "kovsetup.dat");
}

}  // namespace

// Where the user has a home of their own (POSIX), the start-up file comes only from KOVDIR or
// from that home: a shell started inside a folder someone else filled must not run commands
// from it.  DOS searches as for any command file.
void open_startup_file() {
    char home[260];
    if (!platform::user_home_directory(home, sizeof home - 1)) {
        quiet_open = 1;
        GETFL_CMD("KOVSETUP.DAT");
        quiet_open = 0;
        return;
    }
    size_t length = text_length(home);
    if (length && home[length - 1] != '\\' && length + 1 < sizeof home) {
        home[length] = '\\';
        home[length + 1] = 0;
    }
    platform::Stream* stream = startup_file_in(cmdfile_dir ? cmdfile_dir : "");
    if (!stream && *home) stream = startup_file_in(home);
    if (stream) open_command_file(stream, checked_text("KOVSETUP.DAT", "GETFL_CMD"));
}

// Called once, near the bottom of the stack, so its path area costs no memory for the rest
// of the run.
void init_home_dir() {
    char path[260];  // any DOS path, and the host's deeper trees
    size_t keep = 0;
    if (platform::program_path(path, sizeof path)) {
        for (size_t i = 0; path[i]; ++i)
            if (path[i] == '\\') keep = i + 1;
    }
    home_dir = checked_text_n(path, keep, "init_home_dir");
}
