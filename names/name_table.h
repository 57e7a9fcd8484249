// The symbol table and the logical-name table: names with optional abbreviation marks,
// kept in name order in a balanced binary tree.
#pragma once

#include <cstdint>

struct NameNode {
    NameNode* left;
    NameNode* right;
    NameNode* same_hash;  // the next name in this node's bucket of the exact-name index
    char* name;   // upper case, without the abbreviation mark
    char* value;
    int16_t abbreviation_length;  // 0: the name must be given in full
    int16_t level;                // balance bookkeeping
};

// The tree keeps the name order for listings and abbreviations; beside it, an index by exact
// name finds a name typed in full, and an index by leading part (the letters before the
// abbreviation mark) finds an abbreviation, both without descending the tree.
struct NameTable {
    NameNode* root = nullptr;
    NameNode** buckets = nullptr;  // a power of two of them, or none yet
    uint32_t bucket_count = 0;
    uint32_t count = 0;
    // Open addressing over the names whose mark stands inside them; it holds every such
    // name or is not there at all (slot_count 0).
    NameNode** lead_slots = nullptr;
    uint32_t lead_slot_count = 0;  // a power of two, or 0
    uint32_t abbreviated = 0;      // names with a mark inside them
    uint32_t lead_lengths[3] = {};  // bit n: some indexed name's leading part is n letters long
};

extern NameTable symbol_table;
extern NameTable logical_table;

// The text without its first '*'; sets node's abbreviation length when a node is given.
// Exhausted memory ends the program naming NAME_STORE, the routine it works for.
char* SPLIT_ABBREV(const char* text, NameNode* node);

// Stores or replaces a definition; returns the table's root, or null when the memory for it
// is not there, and then the table is as it was.
NameNode* NAME_STORE(NameTable& table, const char* name, const char* value);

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
