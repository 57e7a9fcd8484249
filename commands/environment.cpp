#include "commands/environment.h"

#include "base/heap.h"
#include "base/text.h"
#include "core/comspec.h"
#include "core/messages.h"
#include "platform/platform.h"

namespace {

// The command processor lists the environment it inherits, which is the shell's own.
int32_t list_environment() {
    // Its output goes through the BIOS, so the shell's direct-video writes must not
    // overtake it on the screen.
    bool direct_video = platform::console_direct_video();
    platform::console_set_direct_video(false);
    con_newline();
    PUT_COLORED(colours.information, "");
    con_write("\r");
    if (comspec_path) {
        platform::set_error_number(0);
        report_command_processor(platform::run_program(comspec_path, "/c SET"));
    }
    platform::console_set_direct_video(direct_video);
    return 1;
}

}  // namespace

int32_t SET_CMD(const char* text) {
    if (!*text) return list_environment();

    const char* name = text;
    while (*name == '=') ++name;
    const char* equals = text_find(name, '=');
    if (!equals || equals == name || !equals[1]) {
        report<Msg::BADS>();
        return 0;
    }

    size_t name_length = static_cast<size_t>(equals - name);
    char* entry = checked_text(name, "SET_CMD");
    for (size_t i = 0; i < name_length; ++i) entry[i] = upper_ascii(entry[i]);

    int32_t result = 0;
    if (!platform::env_set(entry)) {
        // Dropping the entry without a word would leave the user believing it was set.
        entry[name_length] = 0;
        report<Msg::ENVFULL>(entry);
        result = -1;
    }
    heap_free(entry);
    return result;
}

int32_t SHOW_ENV(const char* text) {
    con_newline();
    PUT_COLORED(colours.information, "");
    if (!*text) {
        SET_CMD("");
        return 1;
    }
    const char* value = platform::env_get(text);
    if (!value) {
        PUT_COLORED(colours.error, "");
        write_message<Msg::VNF>(text);
    } else {
        con_printf("%s=%s", text, value);
    }
    return 1;
}
