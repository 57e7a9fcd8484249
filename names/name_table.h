// The symbol table and the logical-name table: names with optional abbreviation marks,
// kept in name order in a balanced binary tree.  The entries live in the memory for names
// (platform.h), one piece each, outside the heap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "base/limits.h"

// The longest name and value an entry holds: a name is typed on a command line, and no
// substitution or translation takes more than 255 characters of a value.
constexpr size_t kLongestName = kLineSize;
constexpr size_t kLongestValue = kLongestTranslation;

// What a lookup or a walk hands out of an entry: copies of its name and value, good until
// the next lookup (a lookup's) or the next node visited (a walk's).
struct NameNode {
    char name[kLongestName + 1];   // upper case, without the abbreviation mark
    char value[kLongestValue + 1];
    int16_t abbreviation_length;  // 0: the name must be given in full
};

struct NameTable {
    platform::NameRef root = 0;
    uint32_t count = 0;
};

extern NameTable symbol_table;
extern NameTable logical_table;

// The text without its first '*'; sets node's abbreviation length when a node is given.
// Exhausted memory ends the program naming NAME_STORE, the routine it works for.
char* SPLIT_ABBREV(const char* text, NameNode* node);

// Stores or replaces a definition; returns the table's root, or 0 when the memory for it is
// not there (or the name is longer than any typed one), and then the table is as it was.  A
// value longer than kLongestValue is cut there.
platform::NameRef NAME_STORE(NameTable& table, const char* name, const char* value);

// 0 when the typed name selects the stored name.
int32_t NAME_MATCH(const char* typed, const char* stored, int16_t abbreviation_length);

// 1 and the value and node of the lowest stored name that accepts typed, or -1 and nulls.
int32_t NAME_LOOKUP(const NameTable& table, const char* typed, const char** value, NameNode** node);

// Calls visit for every node in ascending name order.
using NameVisitor = void (*)(const NameNode& node, void* context);
void NAME_WALK(const NameTable& table, NameVisitor visit, void* context);

// Heap text: the name with its abbreviation mark put back; null when memory is exhausted.
char* NAME_DISPLAY(const NameNode& node);

// Both tables empty (start-up and tests).
void reset_name_tables();

// After a program whose names could not be brought back: both tables empty, and
// KOV-W-NAMELOST.  False when nothing was lost.
bool forget_lost_names();

// The tree's height, for tests and benchmarks of its balance.
int name_table_height(const NameTable& table);
