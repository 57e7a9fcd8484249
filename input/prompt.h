// The prompt from the PROMPT variable and its $ codes.
#pragma once

#include <cstdint>

#include "base/limits.h"
#include "base/text.h"

extern TextBuf<kPromptSize> prompt_text;

const char* RENDER_PROMPT();
void PROMPT_CODE(char code);

// prompt_text emptied and refilled from RENDER_PROMPT.
void refresh_prompt();
