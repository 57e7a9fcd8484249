#include "commands/prompt.h"

#include "base/text.h"
#include "core/messages.h"
#include "input/prompt.h"
#include "platform/platform.h"

int32_t PROMPT_CMD(const char* text) {
    if (!*text) return 1;
    // "PROMPT=" leaves room for 75 characters of prompt text; a longer text is cut.
    TextBuf<83> entry;
    entry.append("PROMPT=");
    entry.append(text);
    // The prompt as it was stays when the environment has no room for the new one.
    if (!platform::env_set(entry.c_str())) {
        report<Msg::ENVFULL>("PROMPT");
        return -1;
    }
    prompt_text.clear();
    return 1;
}
