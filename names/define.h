// DEFINE LOGICAL and SYMBOL, SHOW LOGICAL and SYMBOL.
#pragma once

#include <cstdint>

#include "names/name_table.h"

int32_t DEFINE_CMD(const char* text);
int32_t DEFINE_NAME(const char* kind, NameTable& table, const char* text);
int32_t SHOW_NAMES(const NameTable& table, const char* kind, const char* text);
void LIST_NAMES(const char* kind, const NameTable& table);
void LIST_LINE(const char* kind, const NameNode& node);

// The option handlers.
int32_t define_logical(const char* text);
int32_t define_symbol(const char* text);
int32_t show_logical(const char* text);
int32_t show_symbol(const char* text);
