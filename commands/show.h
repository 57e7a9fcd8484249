// SHOW and its options.
#pragma once

#include <cstdint>

#include "core/tables.h"

// Declares SHOW's option table and its handlers, which share the Handler signature so that rows
// can point at them.
extern const CommandEntry show_options[];

int32_t SHOW_CMD(const char* text);
int32_t SHOW_CORE(const char* text);
int32_t SHOW_TIME(const char* text);
int32_t SHOW_VERSION(const char* text);
int32_t show_logical(const char* text);
int32_t show_symbol(const char* text);
