// Logical-name translation and symbol substitution.
#pragma once

#include <cstdint>

#include "base/limits.h"
#include "base/text.h"
#include "names/name_table.h"

// New heap text owned by the caller.
char* TRANSLATE_LOGICALS(const NameTable& table, const char* input, const char* separators);

// The substituted text, owned here and valid until the next call.
const char* TRANSLATE_SYMBOLS(const NameTable& table, const char* input, const char* quotes);

// The first reference of the last TRANSLATE_SYMBOLS that named no symbol, and so was left
// out of its result; "" when every reference was defined.
const char* undefined_reference();

// Appends the named symbol's value when it fits within 255 characters.
void SYMBOL_APPEND(const NameTable& table, const char* name, TextBuf<kTranslationSize>& output);
