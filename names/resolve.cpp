#include "names/resolve.h"

#include "base/limits.h"
#include "core/messages.h"
#include "core/result_codes.h"
#include "names/name_table.h"
#include "platform/platform.h"

TextBuf<kLineSize> command_word;
TextBuf<kLineSize> argument_text;
TextBuf<kLineSize> command_word_as_given;

const char* const PREFIX_COMMANDS[3] = {"@", "CD", "SD"};

namespace {

// The argument text a symbol's value builds; kept off the small DOS stack.
TextBuf<kLineSize> new_arguments;

// The last command was refused with its own report.
bool refused = false;

bool ends_word(char c) { return c == 0 || c == ' ' || c == '!'; }

// The first word of text (leading blanks skipped) and where the rest starts: after the one
// blank that ended the word, or null when nothing follows it.
struct Split {
    const char* word;
    size_t length;
    const char* rest;
};

Split split_first_word(const char* text) {
    while (*text == ' ') ++text;
    Split split{text, 0, nullptr};
    while (!ends_word(text[split.length])) ++split.length;
    const char* after = text + split.length;
    if (*after == ' ' && after[1] && after[1] != '!') split.rest = after + 1;
    return split;
}

bool begins_with(const char* text, const char* prefix) {
    for (; *prefix; ++prefix, ++text)
        if (*text != *prefix) return false;
    return true;
}

// CD and SD take their argument attached only where it is plainly a place (CD\DOS, CD..,
// SDA:): a path or a drive.  Any other word that merely begins with the two letters (SDIFF,
// CDROM.EXE) is a program's name.  "@" takes whatever follows it.
bool attached_argument(const char* prefix, const char* rest) {
    if (prefix[0] == '@' || !*rest) return true;
    if (*rest == '\\' || *rest == '/' || *rest == '.') return true;
    char letter = upper_ascii(*rest);
    return letter >= 'A' && letter <= 'Z' && rest[1] == ':';
}

// Takes the next blank-separated word of the arguments for a '%'; false when none is left.
bool next_argument(const char*& arguments, const char*& word, size_t& length) {
    while (*arguments == ' ') ++arguments;
    if (!*arguments) return false;
    word = arguments;
    while (*arguments && *arguments != ' ') ++arguments;
    length = static_cast<size_t>(arguments - word);
    if (*arguments == ' ') ++arguments;
    return true;
}

// Fills new_arguments from the value's rest and the typed arguments; false when the result
// would not fit the argument area.
bool fill_parameters(const char* value_rest, const char* arguments) {
    new_arguments.clear();
    bool fits = true;
    if (!*arguments) {
        for (const char* at = value_rest; *at && *at != '!'; ++at) fits &= new_arguments.append(*at == '%' ? ' ' : *at);
        return fits;
    }
    const char* unused = arguments;
    for (const char* at = value_rest; *at && *at != '!'; ++at) {
        if (*at != '%') {
            fits &= new_arguments.append(*at);
            continue;
        }
        // A '%' left without a word stays empty, as a missing batch parameter does.
        const char* word;
        size_t length;
        if (next_argument(unused, word, length)) fits &= new_arguments.append(word, length);
    }
    if (*unused) {
        fits &= new_arguments.append(' ');
        fits &= new_arguments.append(unused);
    }
    return fits;
}

}  // namespace

int16_t resolve_command(const char* command) {
    refused = false;
    command_word.clear();
    command_word_as_given.clear();
    argument_text.clear();

    Split typed = split_first_word(command);
    // A command of blanks alone names nothing to run.
    if (typed.length == 0) return RC_NO_COMMAND;
    command_word.append(typed.word, typed.length);
    command_word_as_given.assign(command_word.c_str());
    upper_ascii_in_place(command_word.data());

    for (const char* prefix : PREFIX_COMMANDS) {
        if (!begins_with(command_word.c_str(), prefix)) continue;
        size_t prefix_length = text_length(prefix);
        if (!attached_argument(prefix, command_word.c_str() + prefix_length)) break;
        // Where names tell upper from lower case, an attached path keeps the case it was
        // typed in, as a path after a blank does.
        const TextBuf<kLineSize>& source = platform::case_sensitive_system() ? command_word_as_given : command_word;
        argument_text.append(source.c_str() + prefix_length);
        command_word.truncate(prefix_length);
        command_word_as_given.truncate(prefix_length);
        if (!argument_text.empty() && typed.rest) argument_text.append(' ');
        break;
    }
    if (typed.rest) argument_text.append(typed.rest);

    const char* value;
    NameNode* node;
    if (NAME_LOOKUP(symbol_table, command_word.c_str(), &value, &node) != 1) return RC_COMMAND;

    Split replacement = split_first_word(value);
    TextBuf<kLineSize> symbol_name;
    symbol_name.assign(command_word.c_str());
    command_word.clear();
    bool fits = command_word.append(replacement.word, replacement.length);
    command_word_as_given.assign(command_word.c_str());
    upper_ascii_in_place(command_word.data());
    if (fits && replacement.rest) {
        fits = fill_parameters(replacement.rest, argument_text.c_str());
        if (fits) argument_text.assign(new_arguments.c_str());
    }
    if (!fits) {
        // Running a command cut short could do harm; run nothing and say why.
        report<Msg::LONGCMD>(symbol_name.c_str());
        command_word.clear();
        command_word_as_given.clear();
        argument_text.clear();
        refused = true;
        return RC_NO_COMMAND;
    }
    // A value of blanks alone leaves no command word, and an empty word would select the
    // first row of the command table.
    if (command_word.empty()) return RC_NO_COMMAND;
    return RC_COMMAND;
}

bool command_refused() { return refused; }

void reset_resolution() {
    command_word.clear();
    command_word_as_given.clear();
    argument_text.clear();
    refused = false;
}
