#include "input/completion.h"

#include "base/limits.h"
#include "base/text.h"
#include "names/name_table.h"
#include "platform/platform.h"

namespace {

const CommandEntry* commands = nullptr;

constexpr int kName = kLineSize;  // a path that could stand in a line of 82 characters
// A name the scan keeps: at most 62 characters and its mark.  DOS names are 8.3; a longer
// name is not offered, which keeps the bytes completion holds few.
constexpr int kMatch = 64;

// The end of a name put in: a folder's separator, a logical name's colon.
enum Mark : uint8_t { no_mark, folder_mark, colon_mark };

// One press: the name typed so far, and the two names the scan keeps.  Forward, "best" is the
// first match after the one put in last and "wrap" the first match of all, where stepping
// starts again; backward the same the other way round.  A first press keeps the first and
// the last match, whose common start is the common start of all.
struct Scan {
    const char* stem;
    uint32_t stem_length;
    bool lower;         // the stem is typed in lower case: names of any case follow it
    bool first_press;
    bool backward;
    uint8_t wanted;     // platform::FolderEntryKind bits a file needs; 0: any file
    char best[kMatch];
    uint8_t best_mark;
    char wrap[kMatch];
    uint8_t wrap_mark;
};

// The cycle through the matches of several: where the name begins and the match last put
// in ("" before the first).
struct Cycle {
    bool active;
    int32_t from;
    char stem[kMatch];
    char current[kMatch];
};

Cycle cycle;

int compare(const char* a, const char* b) {
    for (;; ++a, ++b) {
        uint8_t x = static_cast<uint8_t>(*a), y = static_cast<uint8_t>(*b);
        if (x != y || !x) return int(x) - int(y);
    }
}

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

void keep(char* slot, uint8_t& slot_mark, const char* name, uint8_t mark) {
    text_copy(slot, name, kMatch);
    slot_mark = mark;
}

// A candidate name; folds: the name's source ignores case (DOS, built-ins, symbols,
// logical names), so it matches the stem in any case and is taken in the stem's case.
void offer(Scan& scan, const char* name, uint8_t mark, bool folds) {
    if (text_length(name) >= kMatch - 1) return;
    char taken[kMatch];
    text_copy(taken, name, kMatch);
    if (folds) {
        if (text_compare_folded_n(taken, scan.stem, scan.stem_length) != 0) return;
        for (char* c = taken; *c; ++c) *c = scan.lower ? lower_ascii(*c) : upper_ascii(*c);
        for (uint32_t i = 0; i < scan.stem_length; ++i) taken[i] = scan.stem[i];
    } else {
        for (uint32_t i = 0; i < scan.stem_length; ++i)
            if (taken[i] != scan.stem[i]) return;
    }
    if (scan.first_press) {
        if (!scan.best[0] || compare(taken, scan.best) < 0) keep(scan.best, scan.best_mark, taken, mark);
        if (!scan.wrap[0] || compare(taken, scan.wrap) > 0) keep(scan.wrap, scan.wrap_mark, taken, mark);
        return;
    }
    int sign = scan.backward ? -1 : 1;
    bool past = !cycle.current[0] ? !scan.backward : sign * compare(taken, cycle.current) > 0;
    if (past && (!scan.best[0] || sign * compare(taken, scan.best) < 0)) keep(scan.best, scan.best_mark, taken, mark);
    if (!scan.wrap[0] || sign * compare(taken, scan.wrap) < 0) keep(scan.wrap, scan.wrap_mark, taken, mark);
}

void offer_entry(const char* name, uint8_t kind, void* context) {
    Scan& scan = *static_cast<Scan*>(context);
    bool folder = kind & platform::entry_folder;
    if (!folder && (kind & scan.wanted) != scan.wanted) return;
    if (scan.wanted == platform::entry_folder && !folder) return;
    offer(scan, name, folder ? folder_mark : no_mark, !platform::case_sensitive_system());
}

void offer_symbol(const NameNode& node, void* context) { offer(*static_cast<Scan*>(context), node.name, no_mark, true); }
void offer_logical(const NameNode& node, void* context) {
    offer(*static_cast<Scan*>(context), node.name, colon_mark, true);
}

// The folders of PATH, each searched for programs.
void offer_path_programs(Scan& scan) {
    const char* path = platform::env_get("PATH");
    if (!path) return;
    const char separator = platform::path_list_separator();
    while (*path) {
        char folder[kName];
        uint32_t length = 0;
        bool fits = true;
        for (; *path && *path != separator; ++path) {
            if (length + 1 < kName)
                folder[length++] = *path;
            else
                fits = false;
        }
        if (*path) ++path;
        folder[length] = 0;
        if (fits && length) platform::search_folder(folder, offer_entry, &scan);
    }
}

bool is_separator(char c) { return c == '\\' || c == '/' || c == ':'; }

// The command word's place: the word is the line's first, or the first after a ";".
bool command_place(const char* line, int32_t word_start) {
    for (int32_t i = word_start - 1; i >= 0; --i) {
        if (line[i] == ';') return true;
        if (!is_blank(line[i])) return false;
    }
    return true;
}

// SD and CD take folders only: the word before is one of them, and the command word.
bool takes_folders(const char* line, int32_t word_start) {
    int32_t end = word_start;
    while (end > 0 && is_blank(line[end - 1])) --end;
    if (end < 2 || upper_ascii(line[end - 1]) != 'D') return false;
    char first = upper_ascii(line[end - 2]);
    return (first == 'S' || first == 'C') && command_place(line, end - 2);
}

// A logical name before the colon stands for its folder (one letter is a drive).  Kept out
// of the scan's own frame, which stays on the stack while the folders are searched.
__attribute__((noinline)) bool translate_logical(char* folder) {
    const char* colon = text_find(folder, ':');
    if (!colon || colon - folder < 2) return true;
    char name[kName];
    text_copy(name, folder, static_cast<size_t>(colon - folder) + 1);
    const char* value = nullptr;
    NameNode* node = nullptr;
    if (NAME_LOOKUP(logical_table, name, &value, &node) != 1) return false;
    // The value, a separator unless it ends with one, then the rest after the colon.
    char joined[kName];
    size_t length = 0;
    for (const char* c = value; *c && length < kName; ++c) joined[length++] = *c;
    const char* rest = colon + 1;
    if (*rest && length && !is_separator(joined[length - 1]) && length < kName)
        joined[length++] = platform::folder_separator();
    for (; *rest && length < kName; ++rest) joined[length++] = *rest;
    if (length >= kName) return false;
    joined[length] = 0;
    text_copy(folder, joined, kName);
    return true;
}

// Fills scan's two names from every source that the word's place offers.
void run_scan(Scan& scan, const char* line, int32_t word_start, int32_t from) {
    // Off the stack, which the folder searches below this frame need; a scan never nests.
    static char folder[kName];
    uint32_t folder_length = static_cast<uint32_t>(from - word_start);
    if (folder_length >= kName) return;
    for (uint32_t i = 0; i < folder_length; ++i) folder[i] = line[word_start + i];
    folder[folder_length] = 0;

    if (!translate_logical(folder)) return;

    const bool host = platform::case_sensitive_system();
    if (command_place(line, word_start)) {
        scan.wanted = platform::entry_program;
        if (folder_length) {
            platform::search_folder(folder, offer_entry, &scan);
            return;
        }
        for (const CommandEntry* row = commands; row && row->name; ++row)
            if (row->name[0] >= 'A') offer(scan, row->name, no_mark, true);
        NAME_WALK(symbol_table, offer_symbol, &scan);
        offer_path_programs(scan);
        // The current folder's programs run on DOS; the host runs them only by a path.
        if (host) scan.wanted = platform::entry_folder;
        platform::search_folder("", offer_entry, &scan);
        return;
    }
    scan.wanted = takes_folders(line, word_start) ? platform::entry_folder : 0;
    if (!folder_length) NAME_WALK(logical_table, offer_logical, &scan);
    platform::search_folder(folder, offer_entry, &scan);
}

char mark_character(uint8_t mark) {
    if (mark == folder_mark) return platform::folder_separator();
    return mark == colon_mark ? ':' : 0;
}

}  // namespace

void set_completion_commands(const CommandEntry* table) {
    commands = table;
    cycle.active = false;
}

bool tab_completes() {
    const char* mode = platform::env_get("KOVTAB");
    return mode && text_compare_folded(mode, "COMPLETE") == 0;
}

bool COMPLETE_WORD(const CompletionRequest& request, int32_t& from, const char*& text, char& mark) {
    const char* line = request.line;
    int32_t cursor = request.cursor;
    int32_t word_start = cursor;
    while (word_start > 0 && !is_blank(line[word_start - 1]) && line[word_start - 1] != ';') --word_start;

    static Scan scan;
    scan = Scan{};
    scan.backward = request.backward;
    scan.first_press = !(request.again && cycle.active);
    if (scan.first_press) {
        cycle.active = false;
        cycle.from = cursor;
        while (cycle.from > word_start && !is_separator(line[cycle.from - 1])) --cycle.from;
        uint32_t stem_length = static_cast<uint32_t>(cursor - cycle.from);
        if (stem_length >= kMatch) return false;
        for (uint32_t i = 0; i < stem_length; ++i) cycle.stem[i] = line[cycle.from + i];
        cycle.stem[stem_length] = 0;
        cycle.current[0] = 0;
    }
    scan.stem = cycle.stem;
    scan.stem_length = static_cast<uint32_t>(text_length(cycle.stem));
    // Names that ignore case follow the case of the word's first letter.
    for (int32_t i = word_start; i < cursor; ++i) {
        char c = line[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            scan.lower = c >= 'a';
            break;
        }
    }
    run_scan(scan, line, word_start, cycle.from);
    from = cycle.from;

    uint8_t chosen_mark;
    if (scan.first_press) {
        if (!scan.best[0]) return false;
        if (compare(scan.best, scan.wrap) == 0) {
            text_copy(cycle.current, scan.best, kMatch);
            text = cycle.current;
            chosen_mark = scan.best_mark;
        } else {
            // Several: their common start goes in, and the next presses step through them.
            uint32_t common = 0;
            while (scan.best[common] && scan.best[common] == scan.wrap[common]) ++common;
            scan.best[common] = 0;
            text_copy(cycle.stem, scan.best, kMatch);
            text = cycle.stem;
            chosen_mark = no_mark;
            cycle.active = true;
        }
    } else {
        bool stepped = scan.best[0] != 0;
        const char* chosen = stepped ? scan.best : scan.wrap;
        chosen_mark = stepped ? scan.best_mark : scan.wrap_mark;
        if (!chosen[0]) return false;
        text_copy(cycle.current, chosen, kMatch);
        text = cycle.current;
    }
    mark = mark_character(chosen_mark);
    int32_t grown = request.length - (cursor - from) + static_cast<int32_t>(text_length(text)) + (mark ? 1 : 0);
    return grown <= request.limit;
}
