/*
 * Hands work to the program at comspec_path: EXTERNAL_CMD passes one command after "/c ", DOS_CMD
 * an empty tail. EXTERNAL_CMD builds its tail on the heap, clears the error number, runs and
 * reports, in that order. DOS_CMD has no text to build and goes straight to the run and its
 * reports.
 */
#include "shell/external.h"

#include "base/limits.h"
#include "base/heap.h"
#include "core/comspec.h"
#include "core/messages.h"
#include "names/name_table.h"
#include "names/translate.h"
#include "platform/platform.h"

namespace {


}  // namespace

int32_t EXTERNAL_CMD(const char* command_word, const char* arguments) {
    char* word = TRANSLATE_LOGICALS(logical_table, command_word, ":");
    size_t word_length = text_length(word);
    size_t arguments_length = text_length(arguments);
    // The text adds five bytes to the two lengths: "/c ", the space between and the closing 0.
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
    // out stands on the closing 0, so the length counts "/c " but not the 0: dir with *.c gives
    // 10.
    if (static_cast<size_t>(out - line) > kLongestCommandTail) {
        // Never run a command that DOS would cut short.
        platform::set_error_number(20);
        result = -1;
    } else {
        result = platform::run_program(comspec_path, line);
    }
    report_command_processor(result);

    heap_free(line);
    heap_free(word);
    return result;
}

int32_t DOS_CMD(const char*) {
    con_newline();
    PUT_COLORED(7, "");
    int32_t result = platform::run_program(comspec_path, "");
    report_terminal_failure();
    // A stopped program has its own report, which replaces the EXEC message even when result is
    // not 0.
    if (!report_stopped_program() && result != 0) platform::write_stderr("\nEXEC of COMMAND.COM failed\n");
    if (platform::swap_warning_due()) report<Msg::NOSWAP>();
    return 1;
}
