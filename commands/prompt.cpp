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
    checked_env_set(entry.c_str(), "PROMPT_CMD");
    prompt_text.clear();
    return 1;
}
