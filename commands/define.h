// DEFINE and its options, and the listings of both name tables.
#pragma once

#include <cstdint>

#include "core/tables.h"
#include "names/name_table.h"

extern const CommandEntry define_options[];

int32_t DEFINE_CMD(const char* text);
int32_t DEFINE_NAME(const char* kind, NameTable& table, const char* text);
int32_t SHOW_NAMES(const NameTable& table, const char* kind, const char* text);
void LIST_NAMES(const char* kind, const NameTable& table);
void LIST_LINE(const char* kind, const NameNode& node);

// The option handlers.
int32_t define_logical(const char* text);
int32_t define_symbol(const char* text);
