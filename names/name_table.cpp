#include "names/name_table.h"


#include "base/heap.h"
#include "base/text.h"
#include "core/messages.h"

NameTable symbol_table;
NameTable logical_table;

namespace {

// An AA tree of n nodes has a root level of at most log2(n + 1) and a height of at most twice
// that.  Every node takes more than 16 bytes of a heap of at most 640 KiB, so n stays below
// 2 to the 16th and this bounds every path.
constexpr int kMaxHeight = 2 * 16 + 2;

// A fixed stack of nodes; its depth never exceeds the tree's height.
struct NodeStack {
    NameNode* nodes[kMaxHeight] = {};
    int top = 0;

    void push(NameNode* node) { nodes[top++] = node; }
    NameNode* pop() { return top > 0 ? nodes[--top] : nullptr; }
    void push_left_spine(NameNode* node) {
        for (; node; node = node->left) push(node);
    }
};

// Lookups never nest and call nothing that looks up, so one stack serves both tables and
// keeps the DOS stack free of it.
NodeStack lookup_stack;

// The links a store walked through, so the path can be rebalanced bottom-up afterwards.
NameNode** store_path[kMaxHeight + 1];

char* lasting_text(const char* text) {
    size_t length = text_length(text);
    char* copy = static_cast<char*>(heap_alloc_lasting(length + 1));
    if (copy) text_copy(copy, text, length + 1);
    return copy;
}

// The first value of a name sits in the node's block, right after the name, and goes with it.
bool value_in_block(const NameNode& node) { return node.value == node.name + text_length(node.name) + 1; }

int16_t level_of(const NameNode* node) { return node ? node->level : 0; }

// A left child on the same level becomes the parent.
NameNode* skew(NameNode* node) {
    NameNode* left = node->left;
    if (!left || left->level != node->level) return node;
    node->left = left->right;
    left->right = node;
    return left;
}

// Two right children in a row on the same level: the middle one rises a level.
NameNode* split(NameNode* node) {
    NameNode* right = node->right;
    if (!right || level_of(right->right) != node->level) return node;
    node->right = right->left;
    right->left = node;
    ++right->level;
    return right;
}

// The name order between a stored name and a folded typed one, both upper case already; kept
// here so the descent of a lookup runs without calls.
inline int compare_folded_names(const char* stored, const char* typed) {
    for (;; ++stored, ++typed) {
        unsigned char s = static_cast<unsigned char>(*stored);
        unsigned char t = static_cast<unsigned char>(*typed);
        if (s != t) return s < t ? -1 : 1;
        if (s == 0) return 0;
    }
}

// The stored name begins with the folded typed name.
inline bool begins_with_folded(const char* stored, const char* typed) {
    for (; *typed; ++stored, ++typed)
        if (*stored != *typed) return false;
    return true;
}

// The typed name of the lookup under way, folded once.  Stored names come from command lines
// and never exceed this area (NAME_STORE cuts nothing: DEFINE cannot type a longer name), so a
// typed name that does not fit names nothing.
constexpr size_t kLongestName = 83;
TextBuf<kLongestName + 1> folded_typed;

// FNV-1a over a folded name.
uint32_t name_hash(const char* name) {
    uint32_t hash = 2166136261u;
    for (; *name; ++name) hash = (hash ^ static_cast<unsigned char>(*name)) * 16777619u;
    return hash;
}
void index_node(NameTable& table, NameNode* node) {
    NameNode*& bucket = table.buckets[name_hash(node->name) & (table.bucket_count - 1)];
    node->same_hash = bucket;
    bucket = node;
}

constexpr uint32_t kIndexFrom = 64;  // a power of two, like every bucket count

// The index grows with the table, one bucket per name; when there is no memory for a larger
// one the old one goes on serving, only with longer chains.
void grow_index(NameTable& table) {
    // A small table is walked quickly enough, and on DOS its memory is dear.
    if (table.count < kIndexFrom || table.count < table.bucket_count) return;
    uint32_t new_count = table.bucket_count ? table.bucket_count * 2 : 2 * kIndexFrom;
    NameNode** buckets = static_cast<NameNode**>(heap_alloc_lasting(new_count * sizeof(NameNode*)));
    if (!buckets) return;
    for (uint32_t i = 0; i < new_count; ++i) buckets[i] = nullptr;
    heap_free(table.buckets);
    table.buckets = buckets;
    table.bucket_count = new_count;
    NodeStack stack;
    stack.push_left_spine(table.root);
    while (NameNode* node = stack.pop()) {
        index_node(table, node);
        stack.push_left_spine(node->right);
    }
}

// ---------------------------------------------------------------- leading-part index

// A name goes into the leading-part index when its mark stands inside it: a mark at its end
// accepts only the whole name, which the exact index finds.
bool lead_indexed(const NameNode& node) {
    return node.abbreviation_length > 0 && node.name[node.abbreviation_length] != 0;
}

uint32_t lead_hash(const char* name, int16_t length) {
    uint32_t hash = 2166136261u;
    for (int16_t i = 0; i < length; ++i) hash = (hash ^ static_cast<unsigned char>(name[i])) * 16777619u;
    return hash;
}

void lead_insert(NameTable& table, NameNode* node) {
    uint32_t mask = table.lead_slot_count - 1;
    uint32_t slot = lead_hash(node->name, node->abbreviation_length) & mask;
    while (table.lead_slots[slot]) slot = (slot + 1) & mask;
    table.lead_slots[slot] = node;
    uint32_t length = static_cast<uint32_t>(node->abbreviation_length);
    table.lead_lengths[length / 32] |= 1u << (length % 32);
}

// Builds the index anew with room for twice the indexed names (at most half the slots in
// use keeps the runs short).  Without memory for it the tree answers alone, as it does for a
// small table.
void rebuild_lead_index(NameTable& table) {
    heap_free(table.lead_slots);
    table.lead_slots = nullptr;
    table.lead_slot_count = 0;
    for (uint32_t& bits : table.lead_lengths) bits = 0;
    if (table.abbreviated < kIndexFrom) return;
    uint32_t slots = 2 * kIndexFrom;
    while (slots < 2 * table.abbreviated) slots *= 2;
    table.lead_slots = static_cast<NameNode**>(heap_alloc_lasting(slots * sizeof(NameNode*)));
    if (!table.lead_slots) return;
    for (uint32_t i = 0; i < slots; ++i) table.lead_slots[i] = nullptr;
    table.lead_slot_count = slots;
    NodeStack stack;
    stack.push_left_spine(table.root);
    while (NameNode* node = stack.pop()) {
        if (lead_indexed(*node)) lead_insert(table, node);
        stack.push_left_spine(node->right);
    }
}

// A name newly indexed, or one whose mark changed.
void lead_changed(NameTable& table, NameNode* node, bool was_indexed) {
    bool indexed = lead_indexed(*node);
    table.abbreviated += indexed;
    table.abbreviated -= was_indexed;
    // A changed mark moves the name to another slot; the rare redefinition pays a rebuild.
    if (was_indexed || !table.lead_slot_count || 2 * table.abbreviated > table.lead_slot_count)
        rebuild_lead_index(table);
    else if (indexed)
        lead_insert(table, node);
}

// Beyond this many slots in one run the tree answers: names sharing one short leading part
// (D*IR, D*ELETE, ...) would otherwise make a lookup walk all of them.
constexpr int kLeadRun = 24;

enum class LeadAnswer : uint8_t { found, none, ask_the_tree };

// The lowest indexed name that accepts the folded typed name: for each leading-part length in
// use up to the typed length, the names whose leading part the typed name begins with.
LeadAnswer lead_lookup(const NameTable& table, const char* folded, NameNode** answer) {
    // "None" is the answer only while the exact index holds every name too.
    if (!table.lead_slot_count || !table.bucket_count) return LeadAnswer::ask_the_tree;
    size_t typed_length = text_length(folded);
    uint32_t mask = table.lead_slot_count - 1;
    NameNode* best = nullptr;
    for (uint32_t length = 1; length <= typed_length && length < 96; ++length) {
        if (!(table.lead_lengths[length / 32] & (1u << (length % 32)))) continue;
        uint32_t slot = lead_hash(folded, static_cast<int16_t>(length)) & mask;
        int run = 0;
        for (NameNode* node; (node = table.lead_slots[slot]) != nullptr; slot = (slot + 1) & mask) {
            if (++run > kLeadRun) return LeadAnswer::ask_the_tree;
            if (static_cast<uint32_t>(node->abbreviation_length) == length && begins_with_folded(node->name, folded) &&
                (!best || compare_folded_names(node->name, best->name) < 0))
                best = node;
        }
    }
    *answer = best;
    return best ? LeadAnswer::found : LeadAnswer::none;
}

NameNode* find_exact(const NameTable& table, const char* folded) {
    if (!table.bucket_count) return nullptr;
    for (NameNode* node = table.buckets[name_hash(folded) & (table.bucket_count - 1)]; node; node = node->same_hash)
        if (compare_folded_names(node->name, folded) == 0) return node;
    return nullptr;
}

}  // namespace

char* SPLIT_ABBREV(const char* text, NameNode* node) {
    const char* mark = text_find(text, '*');
    if (node) node->abbreviation_length = mark ? static_cast<int16_t>(mark - text) : 0;
    if (!mark) return checked_text(text, "NAME_STORE");
    size_t before = static_cast<size_t>(mark - text);
    size_t length = text_length(text) - 1;
    char* key = static_cast<char*>(checked_alloc(static_cast<uint32_t>(length + 1), "NAME_STORE"));
    for (size_t i = 0; i < before; ++i) key[i] = text[i];
    for (size_t i = before; i < length; ++i) key[i] = text[i + 1];
    key[length] = 0;
    return key;
}

NameNode* NAME_STORE(NameTable& table, const char* name, const char* value) {
    NameNode marks{};
    char* key = SPLIT_ABBREV(name, &marks);
    upper_ascii_in_place(key);

    int depth = 0;
    NameNode** link = &table.root;
    while (*link) {
        NameNode* node = *link;
        int order = text_compare_folded(key, node->name);
        if (order == 0) {
            char* copy = lasting_text(value);
            if (!copy) {
                heap_free(key);
                return nullptr;
            }
            if (!value_in_block(*node)) heap_free(node->value);
            node->value = copy;
            bool was_indexed = lead_indexed(*node);
            node->abbreviation_length = marks.abbreviation_length;
            if (was_indexed || lead_indexed(*node)) lead_changed(table, node, was_indexed);
            heap_free(key);
            return table.root;
        }
        store_path[depth++] = link;
        link = order < 0 ? &node->left : &node->right;
    }

    // The name and the first value live in the node's own block: a descent touches one block
    // per level, and each definition costs one allocation.
    size_t key_length = text_length(key);
    size_t value_length = text_length(value);
    // The walks' stacks are sized for fewer names than this.
    NameNode* node = table.count < 0xFFFF ? static_cast<NameNode*>(heap_alloc_lasting(sizeof(NameNode) + key_length + value_length + 2)) : nullptr;
    if (!node) {
        heap_free(key);
        return nullptr;
    }
    node->name = reinterpret_cast<char*>(node + 1);
    text_copy(node->name, key, key_length + 1);
    heap_free(key);
    node->value = node->name + key_length + 1;
    text_copy(node->value, value, value_length + 1);
    node->left = nullptr;
    node->right = nullptr;
    node->abbreviation_length = marks.abbreviation_length;
    node->level = 1;
    *link = node;
    ++table.count;
    uint32_t buckets_before = table.bucket_count;
    grow_index(table);
    // A new index took in every node already, this one included.
    if (table.bucket_count && table.bucket_count == buckets_before) index_node(table, node);
    if (lead_indexed(*node)) lead_changed(table, node, false);

    while (depth > 0) {
        NameNode** above = store_path[--depth];
        *above = split(skew(*above));
    }
    return table.root;
}

int32_t NAME_MATCH(const char* typed, const char* stored, int16_t abbreviation_length) {
    size_t typed_length = text_length(typed);
    if (abbreviation_length == 0 || typed_length < static_cast<size_t>(abbreviation_length))
        return text_compare_folded(typed, stored);
    // A typed name longer than the stored one meets the stored name's zero and differs.
    return text_compare_folded_n(typed, stored, typed_length);
}

// Every stored name that accepts the typed name begins with it, so the candidates are the run
// of names from the typed name's lower bound that begin with it, visited in name order; the
// first that accepts wins, which is the lowest such name.
int32_t NAME_LOOKUP(const NameTable& table, const char* typed, const char** value, NameNode** node) {
    *value = nullptr;
    *node = nullptr;
    folded_typed.clear();
    for (const char* p = typed; *p; ++p)
        if (!folded_typed.append(upper_ascii(*p))) return -1;
    const char* folded = folded_typed.c_str();
    // A stored name equal to the typed one always accepts it, and no other candidate sorts
    // below it: it is the answer whatever else is stored.
    if (NameNode* exact = find_exact(table, folded)) {
        *value = exact->value;
        *node = exact;
        return 1;
    }
    NameNode* abbreviated = nullptr;
    switch (lead_lookup(table, folded, &abbreviated)) {
        case LeadAnswer::found:
            *value = abbreviated->value;
            *node = abbreviated;
            return 1;
        case LeadAnswer::none: return -1;
        case LeadAnswer::ask_the_tree: break;
    }
    NodeStack& stack = lookup_stack;
    stack.top = 0;
    // Written without branches on the comparison: in a large table its outcome is random, and
    // a mispredicted branch at every level costs more than the comparison.
    for (NameNode* at = table.root; at;) {
        bool at_or_after = compare_folded_names(at->name, folded) >= 0;
        stack.nodes[stack.top] = at;
        stack.top += at_or_after;
        at = at_or_after ? at->left : at->right;
    }

    while (NameNode* candidate = stack.pop()) {
        if (!begins_with_folded(candidate->name, folded)) break;
        if (NAME_MATCH(typed, candidate->name, candidate->abbreviation_length) == 0) {
            *value = candidate->value;
            *node = candidate;
            return 1;
        }
        // An empty name can be accepted only by the empty stored name, which sorts first.
        if (!*typed) break;
        stack.push_left_spine(candidate->right);
    }
    return -1;
}

void NAME_WALK(const NameTable& table, NameVisitor visit, void* context) {
    // Its own stack, so a visitor may look names up.
    NodeStack stack;
    stack.push_left_spine(table.root);
    while (NameNode* node = stack.pop()) {
        visit(*node, context);
        stack.push_left_spine(node->right);
    }
}

char* NAME_DISPLAY(const NameNode& node) {
    size_t length = text_length(node.name);
    size_t before = static_cast<size_t>(node.abbreviation_length);
    if (before == 0 || before > length) return heap_text(node.name);
    char* display = static_cast<char*>(heap_alloc(length + 2));
    if (!display) return nullptr;
    for (size_t i = 0; i < before; ++i) display[i] = node.name[i];
    display[before] = '*';
    for (size_t i = before; i <= length; ++i) display[i + 1] = node.name[i];
    return display;
}

void reset_name_tables() {
    symbol_table = NameTable{};
    logical_table = NameTable{};
}
