#include "core/external.h"

#include "base/heap.h"
#include "core/messages.h"
#include "names/name_table.h"
#include "names/resolve.h"
#include "names/translate.h"
#include "platform/platform.h"

// The whole value of COMSPEC, however long: a cut path would start some other program.
char* comspec_path = nullptr;

namespace {

// DOS passes a program at most 127 bytes of command tail: a length byte's worth less the
// leading blank and the closing carriage return.
constexpr size_t kLongestCommandTail = 125;

constexpr const char* kErrorTexts[] = {
    "Error 0\n",
    "Invalid function number\n",
    "No such file or directory\n",
    "Path not found\n",
    "Too many open files\n",
    "Permission denied\n",
    "Bad file number\n",
    "Memory arena trashed\n",
    "Not enough memory\n",
    "Invalid memory block address\n",
    "Invalid environment\n",
    "Invalid format\n",
    "Invalid access code\n",
    "Invalid data\n",
    "Unknown error\n",  // 14 has no text of its own
    "No such device\n",
    "Attempted to remove current directory\n",
    "Not same device\n",
    "No more files\n",
    "Invalid argument\n",
    "Arg list too big\n",
    "Exec format error\n",
    "Cross-device link\n",
};

}  // namespace

const char* error_text(int number) {
    if (number >= 0 && number < static_cast<int>(sizeof kErrorTexts / sizeof kErrorTexts[0])) return kErrorTexts[number];
    switch (number) {
    case 33: return "Math argument\n";
    case 34: return "Result too large\n";
    case 35: return "File already exists\n";
    default: return "Unknown error\n";
    }
}

void GET_COMSPEC() {
    const char* value = platform::env_get("COMSPEC");
    if (!value || !*value) {
        platform::write_stderr("\nNo COMSPEC variable in Environment\n");
        platform::exit_program(1);
    }
    comspec_path = checked_text(value, "GET_COMSPEC");
}

int32_t EXTERNAL_CMD(const char* arguments) {
    char* word = TRANSLATE_LOGICALS(logical_table, command_word.c_str(), ":");
    size_t word_length = text_length(word);
    size_t arguments_length = text_length(arguments);
    char* line = static_cast<char*>(checked_alloc(static_cast<uint32_t>(word_length + arguments_length + 10), "EXTERNAL_CMD"));

    con_newline();
    PUT_COLORED(colours.input, "");
    platform::console_clear_to_end_of_row();
    con_write("\r");

    char* out = line;
    for (const char* p = "/c "; *p; ++p) *out++ = *p;
    for (size_t i = 0; i < word_length; ++i) *out++ = word[i];
    *out++ = ' ';
    for (size_t i = 0; i < arguments_length; ++i) *out++ = arguments[i];
    *out = 0;

    // A stale number from an earlier failure must not explain this run.
    platform::set_error_number(0);
    int32_t result;
    if (static_cast<size_t>(out - line) > kLongestCommandTail) {
        // Never run a command that DOS would cut short.
        platform::set_error_number(20);
        result = -1;
    } else {
        result = platform::run_program(comspec_path, line);
    }
    if (result != 0) report(Msg::EXTCMD, error_text(platform::error_number()));

    heap_free(line);
    heap_free(word);
    return result;
}

int32_t DOS_CMD(const char*) {
    con_newline();
    PUT_COLORED(7, "");
    if (platform::run_program(comspec_path, "") != 0) platform::write_stderr("\nEXEC of COMMAND.COM failed\n");
    return 1;
}
