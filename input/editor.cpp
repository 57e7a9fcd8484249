#include "input/editor.h"

#include "base/heap.h"
#include "core/display.h"
#include "core/messages.h"
#include "input/completion.h"
#include "input/history.h"
#include "input/prompt.h"
#include "platform/platform.h"

TextBuf<83> recall_text;
char* recall_selection = nullptr;
int16_t insert_mode = 1;

namespace {

// The line being edited and the positions the editor tracks.  Columns are counted along
// the line as if the row never ended; a column past the right edge stands for a cell on
// the rows below, where the console wrapped the text.  They are 16 bits wide: on a window
// of up to 255 columns a line of 82 characters behind a long prompt reaches past 255.
struct EditorState {
    char* line;
    int32_t limit;
    int16_t cursor_index;
    int32_t length;
    uint16_t last_key;
    uint8_t start_row;
    uint16_t start_column;
    uint8_t current_row;
    uint16_t current_column;
    uint8_t end_row;
    uint16_t end_column;
    uint8_t saved_row;
    uint16_t saved_column;
    uint8_t prompt_row;  // where the tag of the line shown began; 0: no line shown yet
    bool characters_left_out;  // a typed character was refused since the line was shown
};

EditorState editor = {};

LineCheck line_check = nullptr;
// The check held the line back, and no key has come since: the next Enter runs it.
bool line_held_back = false;

void ring_bell() {
    const char bell = 7;
    con_write(&bell, 1);
}

// Control characters of the line show as their glyphs, so the screen matches the line.
void echo(const char* text, uint32_t length) { platform::console_write_glyphs(text, length); }

// The screen cell of a tracked position.  The width is asked each time: a window may have
// changed its size since the line was shown.
platform::CursorPos screen_position(uint8_t row, uint16_t column) {
    if (column < 1) return platform::CursorPos{row, 0};
    const unsigned columns = platform::screen_size().columns;
    unsigned folded_row = row + (column - 1u) / columns;
    unsigned folded_column = (column - 1u) % columns + 1;
    return platform::CursorPos{static_cast<uint8_t>(folded_row), static_cast<uint8_t>(folded_column)};
}

void move_cursor(uint8_t row, uint16_t column) {
    platform::CursorPos position = screen_position(row, column);
    GOTO_POS(position.row, position.column);
}

// A line that wraps on the bottom row scrolls the screen; the rows recorded at the start
// of the line then move up with it.
void follow_scroll() {
    platform::CursorPos expected = screen_position(editor.current_row, editor.current_column);
    platform::CursorPos actual = platform::console_cursor();
    if (actual.row >= expected.row) return;
    uint8_t shift = static_cast<uint8_t>(expected.row - actual.row);
    editor.start_row = static_cast<uint8_t>(editor.start_row - shift);
    editor.current_row = static_cast<uint8_t>(editor.current_row - shift);
    editor.end_row = static_cast<uint8_t>(editor.end_row - shift);
    editor.saved_row = static_cast<uint8_t>(editor.saved_row - shift);
    editor.prompt_row = editor.prompt_row > shift ? static_cast<uint8_t>(editor.prompt_row - shift) : 1;
}

void GET_POS(uint8_t& row, uint16_t& column) {
    platform::CursorPos position = platform::console_cursor();
    row = position.row;
    column = position.column;
}

void CLEAR_REST(uint8_t colour) {
    platform::console_set_colour(colour);
    platform::console_clear_to_end_of_row();
    current_colour = colour;
}

void EDIT_CHAR() {
    EditorState& e = editor;
    char character = static_cast<char>(e.last_key);
    bool at_end = e.cursor_index >= e.length;
    // A full line takes no more characters, and only Enter ends it: a line the user did not
    // end is never run, and one that lost characters is not run on that Enter either, or
    // the command would run cut short.
    if (e.length >= e.limit && (at_end || insert_mode)) {
        ring_bell();
        e.characters_left_out = true;
        return;
    }

    if (at_end) {
        e.line[e.length] = character;
        ++e.cursor_index;
        ++e.current_column;
        ++e.end_column;
        e.line[e.length + 1] = 0;
        ++e.length;
        echo(&character, 1);
        follow_scroll();
        return;
    }
    if (!insert_mode) {
        e.line[e.cursor_index] = character;
        ++e.cursor_index;
        ++e.current_column;
        echo(&character, 1);
        follow_scroll();
        return;
    }
    for (int32_t i = e.length; i >= e.cursor_index; --i) e.line[i + 1] = e.line[i];
    e.line[e.cursor_index] = character;
    ++e.cursor_index;
    ++e.length;
    e.saved_row = e.current_row;
    e.saved_column = e.current_column;
    const char* from = e.line + e.cursor_index - 1;
    echo(from, static_cast<uint32_t>(e.length - (e.cursor_index - 1)));
    ++e.end_column;
    // Tracked at the end of the line for the scroll check, then put back behind the new
    // character.
    e.current_row = e.end_row;
    e.current_column = e.end_column;
    follow_scroll();
    e.current_row = e.saved_row;
    e.current_column = static_cast<uint16_t>(e.saved_column + 1);
    move_cursor(e.current_row, e.current_column);
}

void CURSOR_LEFT() {
    EditorState& e = editor;
    if (e.cursor_index < 1) {
        ring_bell();
        return;
    }
    --e.current_column;
    move_cursor(e.current_row, e.current_column);
    --e.cursor_index;
}

void CURSOR_RIGHT() {
    EditorState& e = editor;
    if (e.cursor_index >= e.length) {
        ring_bell();
        return;
    }
    ++e.current_column;
    move_cursor(e.current_row, e.current_column);
    ++e.cursor_index;
}

void EDIT_BACKSPACE() {
    EditorState& e = editor;
    if (!insert_mode) {
        CURSOR_LEFT();
        return;
    }
    if (e.cursor_index < 1) {
        ring_bell();
        return;
    }
    int32_t old_length = e.length;
    for (int32_t i = e.cursor_index; i <= old_length; ++i) e.line[i - 1] = e.line[i];
    // The blank overwrites the last character on the screen.
    e.line[old_length - 1] = ' ';
    --e.cursor_index;
    --e.current_column;
    move_cursor(e.current_row, e.current_column);
    echo(e.line + e.cursor_index, static_cast<uint32_t>(old_length - e.cursor_index));
    move_cursor(e.current_row, e.current_column);
    e.line[old_length - 1] = 0;
    --e.length;
    --e.end_column;
}

void TOGGLE_INSERT() {
    if (insert_mode == 1) {
        insert_mode = 0;
        platform::console_set_cursor_shape(platform::CursorShape::block);
    } else {
        insert_mode = 1;
        platform::console_set_cursor_shape(platform::CursorShape::underline);
    }
}

// An entered line that wrapped onto rows below the cursor: the cursor goes to its last
// character, so that the command's output begins below the line instead of over it.
void leave_line() {
    const EditorState& e = editor;
    if (e.length < 1 || e.end_column < 2) return;
    platform::CursorPos last = screen_position(e.end_row, static_cast<uint16_t>(e.end_column - 1));
    if (last.row > platform::console_cursor().row) GOTO_POS(last.row, last.column);
}

// What the edit loop does after a key.
enum class AfterKey : uint8_t { next_key, history, discard };

AfterKey key_home() {
    editor.cursor_index = 0;
    editor.current_column = editor.start_column;
    move_cursor(editor.start_row, editor.start_column);
    return AfterKey::next_key;
}

AfterKey key_end() {
    editor.cursor_index = static_cast<int16_t>(editor.length);
    editor.current_column = editor.end_column;
    move_cursor(editor.end_row, editor.end_column);
    return AfterKey::next_key;
}

AfterKey history_key(char code) {
    editor.line[0] = code;
    editor.line[1] = 0;
    editor.length = 1;
    return AfterKey::history;
}

// What the key before this one did, for the keys that go on where it stopped: completion
// steps through its matches and F8 searches on from the entry it brought.
enum class Chain : uint8_t { none, completion, search };
Chain chain_before = Chain::none;
Chain chain_now = Chain::none;

// An entry that F8, PgUp or PgDn brought, put into the line by READ_KEYBOARD; the cursor
// goes to brought_cursor (-1: the end).
const char* brought = nullptr;
int16_t brought_cursor = -1;

AfterKey bring(const char* entry, int16_t cursor) {
    if (!entry) {
        ring_bell();
        return AfterKey::next_key;
    }
    brought = entry;
    brought_cursor = cursor;
    return history_key('S');
}

// F8: the next older entry that begins with the text before the cursor, which stays.
AfterKey key_search() {
    if (editor.cursor_index < 1) return history_key('H');
    chain_now = Chain::search;
    const int16_t cursor = editor.cursor_index;
    return bring(HISTORY_SEARCH(editor.line, static_cast<size_t>(cursor), chain_before != Chain::search), cursor);
}

AfterKey key_oldest() { return bring(HISTORY_END(true), -1); }
AfterKey key_newest() { return bring(HISTORY_END(false), -1); }

// line[from, cursor) becomes text and mark, drawn as if typed in insert mode; the part that
// stays the same is not touched.
void put_in(int32_t from, const char* text, char mark) {
    EditorState& e = editor;
    const int16_t mode = insert_mode;
    insert_mode = 1;
    int32_t same = 0;
    while (from + same < e.cursor_index && text[same] == e.line[from + same]) ++same;
    while (e.cursor_index > from + same) EDIT_BACKSPACE();
    for (const char* c = text + same; *c || mark; ++c) {
        e.last_key = static_cast<uint8_t>(*c ? *c : mark);
        EDIT_CHAR();
        if (!*c) break;
    }
    insert_mode = mode;
}

AfterKey complete(bool backward) {
    EditorState& e = editor;
    CompletionRequest request{e.line, e.cursor_index, e.length, e.limit, chain_before == Chain::completion, backward};
    chain_now = Chain::completion;
    int32_t from = 0;
    const char* text = nullptr;
    char mark = 0;
    if (COMPLETE_WORD(request, from, text, mark))
        put_in(from, text, mark);
    else
        ring_bell();
    return AfterKey::next_key;
}

AfterKey key_complete() { return complete(false); }
AfterKey key_complete_back() { return complete(true); }

AfterKey key_up() { return history_key('H'); }
AfterKey key_down() { return history_key('P'); }
AfterKey key_left() { CURSOR_LEFT(); return AfterKey::next_key; }
AfterKey key_right() { CURSOR_RIGHT(); return AfterKey::next_key; }
AfterKey key_insert() { TOGGLE_INSERT(); return AfterKey::next_key; }

AfterKey key_refused() {
    ring_bell();
    return AfterKey::next_key;
}

AfterKey key_character_refused() {
    ring_bell();
    editor.characters_left_out = true;
    return AfterKey::next_key;
}

// The line is dropped as a terminal drops it on its interrupt key: the text stays on the
// screen, the cursor goes behind it, and a fresh prompt follows.
AfterKey key_discard_line() {
    key_end();
    editor.line[0] = 0;
    editor.length = 0;
    return AfterKey::discard;
}

// A paste is taken whole, or refused whole with the bell when it does not fit the line.
AfterKey key_paste() {
    EditorState& e = editor;
    char text[256];
    size_t length = 0;
    bool too_long = false;
    for (;;) {
        uint8_t key = wait_for_key();
        if (key == 0) {
            if (wait_for_key() == platform::key_paste_end) break;
            continue;  // no PC key comes inside a paste
        }
        if (length < sizeof text)
            text[length++] = static_cast<char>(key);
        else
            too_long = true;
    }
    int32_t room = insert_mode ? e.limit - e.length : e.limit - e.cursor_index;
    if (too_long || static_cast<int32_t>(length) > room) {
        ring_bell();
        e.characters_left_out = true;
        return AfterKey::next_key;
    }
    for (size_t i = 0; i < length; ++i) {
        e.last_key = static_cast<uint8_t>(text[i]);
        EDIT_CHAR();
    }
    return AfterKey::next_key;
}

struct ExtendedKey {
    uint8_t scan;
    AfterKey (*handler)();
};

// Every extended key not listed here is ignored.
constexpr ExtendedKey kExtendedKeys[] = {
    {15, key_complete_back},  // Shift-Tab
    {66, key_search},         // F8
    {67, key_complete},       // F9
    {73, key_oldest},         // PgUp
    {81, key_newest},         // PgDn
    {71, key_home},
    {72, key_up},
    {75, key_left},
    {77, key_right},
    {79, key_end},
    {80, key_down},
    {82, key_insert},
    {platform::key_refused, key_refused},
    {platform::key_character_refused, key_character_refused},
    {platform::key_discard_line, key_discard_line},
    {platform::key_paste_start, key_paste},
};

AfterKey handle_extended(uint8_t scan) {
    for (const ExtendedKey& key : kExtendedKeys)
        if (key.scan == scan) return key.handler();
    return AfterKey::next_key;
}

AfterKey handle_character(uint8_t character) {
    if (character == 8)
        EDIT_BACKSPACE();
    else if (character == 9 && tab_completes())
        return key_complete();
    else
        EDIT_CHAR();
    return AfterKey::next_key;
}

}  // namespace

void set_line_check(LineCheck check) { line_check = check; }

void KEY_IDLE() {
    if (dv_present) DV_API(0x1000);
}

uint8_t wait_for_key() {
    // Keys redirected from a file that ends without EXIT: DOS goes on saying a key is ready
    // and hands out junk, so the end is asked for before every key.
    if (platform::input_exhausted()) close_session();
    while (!platform::key_ready()) KEY_IDLE();
    return platform::key_read();
}

namespace {

// The tag, the prompt and (when it is kept) the line's text, from the start of a row that
// start_text leads to; the cursor ends behind the text.
void show_line(const char* prompt, const char* start_text, int32_t text_kept) {
    EditorState& e = editor;
    con_write(start_text);
    e.prompt_row = platform::console_cursor().row;
    PUT_COLORED(current_colour, "KOV$");
    PUT_COLORED(colours.prompt, prompt);
    GET_POS(e.start_row, e.start_column);
    if (text_kept) {
        PUT_COLORED(colours.input, "");
        echo(e.line, static_cast<uint32_t>(e.length));
    }
    GET_POS(e.current_row, e.current_column);
    // A preloaded line that wrapped: its end is tracked along the line from the start.
    if (text_kept) {
        e.current_row = e.start_row;
        e.current_column = static_cast<uint16_t>(e.start_column + e.length);
        follow_scroll();
    }
    e.end_row = e.current_row;
    e.end_column = e.current_column;
    CLEAR_REST(colours.input);
    // A program may have hidden the cursor or given it another shape.
    platform::console_set_cursor_shape(insert_mode ? platform::CursorShape::underline : platform::CursorShape::block);
}

// The line shown again whole on a row of its own, with the cursor at its end: after the
// warning that characters were left out, and when the window changed its size under it (the
// console kept the rows it could, cut at the new edge, and may have pushed rows off the top,
// so the rows the line was drawn on no longer hold it).
void show_line_again(const char* prompt) {
    editor.cursor_index = static_cast<int16_t>(editor.length);
    show_line(prompt, "\r\n", 1);
}

}  // namespace

namespace {

// The last row the shown line's text reaches.
uint8_t last_row_of_line() {
    const EditorState& e = editor;
    uint16_t last = e.end_column > e.start_column ? static_cast<uint16_t>(e.end_column - 1) : e.start_column;
    return screen_position(e.end_row, last).row;
}

// A line that replaces the one shown (Up, Down, a RECALL choice) is drawn where that line's
// tag began, when the cursor is still on that line's rows; afterwards the rows the old line
// used beyond the new one are cleared, so that no stale row looks like a command.
struct Replaced {
    uint8_t first_row = 0;  // 0: nothing is replaced in place
    uint8_t last_row = 0;
};

Replaced begin_replacing() {
    const EditorState& e = editor;
    Replaced old;
    if (!e.prompt_row) return old;
    uint8_t row = platform::console_cursor().row;
    uint8_t last = last_row_of_line();
    if (row < e.prompt_row || row > last) return old;
    old.first_row = e.prompt_row;
    old.last_row = last;
    GOTO_POS(old.first_row, 1);
    return old;
}

void finish_replacing(const Replaced& old) {
    if (!old.first_row) return;
    uint8_t last = last_row_of_line();
    if (last >= old.last_row) return;
    platform::CursorPos back = platform::console_cursor();
    for (unsigned row = last + 1u; row <= old.last_row; ++row) {
        GOTO_POS(static_cast<uint8_t>(row), 1);
        CLEAR_REST(colours.input);
    }
    GOTO_POS(back.row, back.column);
}

}  // namespace

int32_t EDIT_LINE(const char* prompt, char* buffer, int32_t limit, int32_t preload) {
    EditorState& e = editor;
    Replaced replaced = preload ? begin_replacing() : Replaced{};
    e.line = buffer;
    e.limit = limit;
    e.characters_left_out = false;
    line_held_back = false;
    if (!preload) buffer[0] = 0;
    e.cursor_index = 0;
    e.length = 0;
    if (preload) {
        e.length = static_cast<int32_t>(text_length(buffer));
        e.cursor_index = static_cast<int16_t>(e.length);
    }
    show_line(prompt, preload ? "\r" : "\r\n", preload);
    finish_replacing(replaced);
    if (preload && brought_cursor >= 0 && brought_cursor < e.length) {
        e.cursor_index = brought_cursor;
        e.current_row = e.start_row;
        e.current_column = static_cast<uint16_t>(e.start_column + brought_cursor);
        move_cursor(e.current_row, e.current_column);
    }
    brought_cursor = -1;

    for (;;) {
        uint8_t key = wait_for_key();
        e.last_key = key;
        chain_before = chain_now;
        chain_now = Chain::none;
        // Enter after refused characters does not run a line that lacks them: it says so,
        // and shows the line again for editing; the next Enter runs it as it stands.
        if (key == 13 && e.characters_left_out) {
            e.characters_left_out = false;
            key_end();
            report<Msg::CHLEFT>();
            show_line_again(prompt);
            continue;
        }
        if (key == 13 && line_check && !line_held_back && !line_check(e.line, false)) {
            key_end();
            line_check(e.line, true);
            line_held_back = true;
            show_line_again(prompt);
            continue;
        }
        // Any other key may change the line, which is then checked again.
        line_held_back = false;
        if (key == 13) {
            leave_line();
            return 0;
        }
        AfterKey after;
        if (key == 0) {
            uint8_t scan = wait_for_key();
            e.last_key = scan;
            if (scan == platform::key_window_resized) {
                show_line_again(prompt);
                continue;
            }
            after = handle_extended(scan);
        } else {
            after = handle_character(key);
        }
        if (after == AfterKey::history) return 1;
        if (after == AfterKey::discard) return 0;
    }
}

void READ_KEYBOARD(char* buffer, int16_t size) {
    const int32_t limit = size - 1;
    int32_t preload = 0;
    if (recall_selection) {
        text_copy(buffer, recall_selection, static_cast<size_t>(size));
        preload = 1;
        heap_free(recall_selection);
        recall_selection = nullptr;
    }
    for (;;) {
        refresh_prompt();
        int32_t result = EDIT_LINE(prompt_text.c_str(), buffer, limit, preload);
        preload = 0;
        if (!buffer[0]) continue;
        if (result == 0) {
            SAVCMD(buffer);
            HISTORY_APPEND(buffer);
            return;
        }
        char code = buffer[0];
        const char* entry = code == 'S' ? brought : RECALL_STEP(code == 'P' ? "F " : "R ");
        if (entry) {
            text_copy(buffer, entry, static_cast<size_t>(size));
            recall_text.assign(entry);
        } else {
            if (code == 'H') ring_bell();
            if (code == 'P') recall_text.clear();
            text_copy(buffer, recall_text.c_str(), static_cast<size_t>(size));
        }
        preload = 1;
    }
}

void reset_editor() {
    editor = EditorState{};
    line_held_back = false;
    recall_text.clear();
    recall_selection = nullptr;
    insert_mode = 1;
    chain_before = chain_now = Chain::none;
    brought = nullptr;
    brought_cursor = -1;
}
