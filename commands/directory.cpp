#include "commands/directory.h"

#include "base/heap.h"
#include "base/text.h"
#include "core/messages.h"
#include "names/name_table.h"
#include "platform/platform.h"

namespace {

// Ends the first blank-separated word of text in place and returns its start ("" when none).
char* first_word(char* text) {
    while (*text == ' ') ++text;
    char* end = text;
    while (*end && *end != ' ') ++end;
    *end = 0;
    return text;
}

// DOS takes a place in upper case; where the file system tells upper from lower case, a
// place is kept as typed, or it would name another folder.
char* place_copy(const char* text, const char* routine) {
    char* copy = checked_text(text, routine);
    if (!platform::case_sensitive_system()) upper_ascii_in_place(copy);
    return copy;
}

}  // namespace

namespace {

// A place that could not be reached is said: the next command would run somewhere else.
void change_directory_or_say(const char* directory) {
    if (!platform::change_directory(directory)) report<Msg::NOCD>(directory);
}

// On a machine with one floppy drive DOS itself asks for the diskette of the drive it is
// told to use after the other one, and writes its question from the cursor on.  The drive is
// therefore changed on a row of its own; when DOS said nothing, the cursor goes back where
// it was (one row higher if the line end scrolled the screen).
bool select_drive_on_own_row(uint8_t drive) {
    platform::CursorPos before = platform::console_cursor();
    con_newline();
    platform::CursorPos own_row = platform::console_cursor();
    platform::select_drive(drive);
    char directory[80];
    bool taken = platform::current_drive() == drive && platform::current_directory(directory, sizeof directory);
    platform::CursorPos now = platform::console_cursor();
    if (now.row == own_row.row && now.column == own_row.column) {
        uint8_t row = own_row.row == before.row ? uint8_t(before.row - 1) : before.row;
        GOTO_POS(row, before.column);
    }
    return taken;
}

}  // namespace

// DOS alone decides; a path with a drive letter changes that drive's directory, never the
// current drive.
int32_t CD_CMD(const char* text) {
    if (*text) change_directory_or_say(text);
    return 1;
}

int32_t SD_CMD(const char* text) {
    char* copy = place_copy(text, "SD_CMD");
    char* word = first_word(copy);
    if (*word) {
        const char* value = nullptr;
        NameNode* node = nullptr;
        const char* place = NAME_LOOKUP(logical_table, word, &value, &node) == 1 ? value : word;
        SET_DEFAULT(place);
    }
    heap_free(copy);
    return 1;
}

int32_t SET_DEFAULT(const char* place) {
    char* copy = place_copy(place, "SET_DEFAULT");
    if (!text_contains(copy, ':')) {
        char* directory = first_word(copy);
        if (*directory) change_directory_or_say(directory);
        heap_free(copy);
        return 1;
    }

    // Leading colons are passed over; the drive word runs to the next colon.
    char* drive = copy;
    while (*drive == ':') ++drive;
    char* colon = drive;
    while (*colon && *colon != ':') ++colon;
    bool directory_follows = *colon == ':';
    *colon = 0;
    SELECT_DRIVE(drive);

    if (directory_follows) {
        char* directory = first_word(colon + 1);
        // The new drive is current by now, so a path without a drive letter applies to it.
        if (*directory) change_directory_or_say(directory);
    }
    heap_free(copy);
    return 1;
}

// A word that does not begin with a letter names no drive, and the current drive stays.
// DOS does not say whether it took the drive, and some versions (DOSBox among them) make a
// drive current that has nothing behind it: the drive is read back, and a drive whose
// current directory cannot be read gives way to the one that was current before.  A drive
// not taken is said, with the drive as named.
void SELECT_DRIVE(const char* text) {
    if (!*text) return;
    TextBuf<84> named;
    named.append(text);
    named.append(':');
    char letter = upper_ascii(text[0]);
    if (letter < 'A' || letter > 'Z') {
        report<Msg::NODRIVE>(named.c_str());
        return;
    }
    uint8_t drive = static_cast<uint8_t>(letter - 'A');
    uint8_t before = platform::current_drive();
    if (select_drive_on_own_row(drive)) return;
    if (platform::current_drive() == drive) platform::select_drive(before);
    report<Msg::NODRIVE>(named.c_str());
}
