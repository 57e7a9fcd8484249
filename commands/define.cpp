#include "commands/define.h"

#include "base/heap.h"
#include "commands/small.h"
#include "core/messages.h"
#include "core/tables.h"
#include "names/name_table.h"
#include "input/acquisition.h"
#include "platform/platform.h"

namespace {

// The end of the text counts as the "!" that ends every parsed text.
bool is_end(char c) { return c == 0 || c == '!'; }

void list_visitor(const NameNode& node, void* kind) { LIST_LINE(static_cast<const char*>(kind), node); }

}  // namespace

const CommandEntry define_options[] = {
    {"LOGICAL", define_logical},
    {"SYMBOL", define_symbol},
    {"VERIFY", VERIFY_CMD},
    {nullptr, nullptr},
};

// Where the system tells cases apart, a value such as "ls -l" must reach it as typed; the
// names are upper-cased all the same, by DEFINE_NAME.
int32_t DEFINE_CMD(const char* text) {
    OptionCase option_case = platform::case_sensitive_system() ? OptionCase::as_typed : OptionCase::upper;
    return OPT_DISP(define_options, "Define", text, option_case);
}

int32_t DEFINE_NAME(const char* kind, NameTable& table, const char* text) {
    const char* at = text;
    while (*at == ' ') ++at;
    const char* name = at;
    while (!is_end(*at) && *at != ' ') ++at;
    size_t name_length = static_cast<size_t>(at - name);
    if (*at) ++at;  // the blank or "!" that ended the name

    while (*at == '"' || *at == '!') ++at;
    const char* value = at;
    while (*at && *at != '"' && *at != '!') ++at;
    size_t value_length = static_cast<size_t>(at - value);

    if (name_length == 0 || value_length == 0) return INVALID_SYNTAX();

    char* typed_name = checked_text_n(name, name_length, "DEFINE_NAME");
    char* value_text = checked_text_n(value, value_length, "DEFINE_NAME");
    upper_ascii_in_place(typed_name);
    int32_t result = 1;
    if (platform::NameRef root = NAME_STORE(table, typed_name, value_text)) {
        table.root = root;
        if (!cmdfile_active) report<Msg::ADDSYM>(kind, typed_name, value_text);
    } else {
        // Said in a command file too: the definitions after it may depend on this one.
        report<Msg::NOROOM>(kind, typed_name);
        result = -1;
    }
    heap_free(value_text);
    heap_free(typed_name);
    return result;
}

int32_t SHOW_NAMES(const NameTable& table, const char* kind, const char* text) {
    const char* at = text;
    while (*at == ' ') ++at;
    const char* word = at;
    while (*at && *at != ' ') ++at;
    size_t length = static_cast<size_t>(at - word);
    // Blanks alone ask for no name in particular: the whole table, as for no text at all.
    if (length == 0 || (length == 1 && *word == '*')) {
        LIST_NAMES(kind, table);
        return 1;
    }

    char* name = checked_text_n(word, length, "SHOW_NAMES");
    upper_ascii_in_place(name);
    const char* value;
    NameNode* node;
    if (NAME_LOOKUP(table, name, &value, &node) == 1)
        LIST_LINE(kind, *node);
    else
        report<Msg::SNF>(kind, name);
    heap_free(name);
    return 1;
}

void LIST_NAMES(const char* kind, const NameTable& table) {
    NAME_WALK(table, list_visitor, const_cast<char*>(kind));
}

// Written in pieces, so a long value is never cut by a formatting area and a listing needs
// no memory.
void LIST_LINE(const char* kind, const NameNode& node) {
    con_newline();
    PUT_COLORED(colours.information, "");
    con_write(kind);
    con_write(": ");
    size_t length = text_length(node.name);
    size_t before = static_cast<size_t>(node.abbreviation_length);
    if (before > 0 && before <= length) {
        con_write(node.name, static_cast<uint32_t>(before));
        con_write("*");
        con_write(node.name + before);
    } else {
        con_write(node.name);
    }
    con_write(" = \"");
    con_write(node.value);
    con_write("\"");
}

int32_t define_logical(const char* text) {
    DEFINE_NAME("Logical", logical_table, text);
    return 1;
}

int32_t define_symbol(const char* text) {
    DEFINE_NAME("Symbol", symbol_table, text);
    return 1;
}
