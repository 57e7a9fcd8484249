#include "names/name_table.h"

#include "base/heap.h"
#include "base/text.h"
#include "core/messages.h"

using platform::NameRef;

NameTable symbol_table;
NameTable logical_table;

namespace {

// An entry in the memory for names: this head, then the name (no zero), then room for the
// value (no zero either).  One piece per entry; a redefinition writes the new value in
// place when it fits.
struct [[gnu::packed]] Head {
    NameRef left;
    NameRef right;
    uint8_t level;  // balance bookkeeping of the AA tree
    uint8_t abbreviation_length;
    uint8_t name_length;
    uint8_t value_length;
    uint8_t value_room;
};

static_assert(sizeof(Head) + kLongestName + kLongestValue <= 384, "an entry fits a piece");

// An AA tree of n nodes has a root level of at most log2(n + 1) and a height of at most twice
// that; n stays below 2 to the 32nd.
constexpr int kMaxHeight = 2 * 32 + 2;

Head read_head(NameRef entry) {
    Head head;
    platform::names_read(entry, &head, sizeof head);
    return head;
}

void write_head(NameRef entry, const Head& head) { platform::names_write(entry, &head, sizeof head); }

NameRef name_place(NameRef entry) { return entry + sizeof(Head); }
NameRef value_place(NameRef entry, const Head& head) { return entry + sizeof(Head) + head.name_length; }

// A descent reads the head and the name's first kPeek characters at once, so a piece is never
// shorter than that.
constexpr uint16_t kPeek = 8;

uint16_t entry_size(const Head& head) {
    uint16_t size = uint16_t(sizeof(Head) + head.name_length + head.value_room);
    return size < sizeof(Head) + kPeek ? uint16_t(sizeof(Head) + kPeek) : size;
}

struct [[gnu::packed]] Peek {
    Head head;
    char start[kPeek];
};

// The entry's name, ended by a zero, in a near area.
void read_name(NameRef entry, const Head& head, char* name) {
    platform::names_read(name_place(entry), name, head.name_length);
    name[head.name_length] = 0;
}

// A fixed stack of entries; its depth never exceeds the tree's height.
struct NodeStack {
    NameRef entries[kMaxHeight] = {};
    int top = 0;

    void push(NameRef entry) { entries[top++] = entry; }
    NameRef pop() { return top > 0 ? entries[--top] : 0; }
    void push_left_spine(NameRef entry) {
        for (; entry; entry = read_head(entry).left) push(entry);
    }
};

// Lookups never nest, and walks never nest: one stack each, and the DOS stack stays free of
// them.
NodeStack lookup_stack;
NodeStack walk_stack;

// What they hand out.
NameNode found_node;
NameNode walked_node;

// The entries a store walked through, and which way it went from each, so the path can be
// rebalanced bottom-up afterwards.
NameRef store_path[kMaxHeight + 1];
bool store_went_left[kMaxHeight + 1];

// A left child on the same level becomes the parent.
NameRef skew(NameRef node) {
    Head head = read_head(node);
    if (!head.left) return node;
    NameRef left = head.left;
    Head left_head = read_head(left);
    if (left_head.level != head.level) return node;
    head.left = left_head.right;
    write_head(node, head);
    left_head.right = node;
    write_head(left, left_head);
    return left;
}

// Two right children in a row on the same level: the middle one rises a level.
NameRef split(NameRef node) {
    Head head = read_head(node);
    if (!head.right) return node;
    NameRef right = head.right;
    Head right_head = read_head(right);
    if (!right_head.right || read_head(right_head.right).level != head.level) return node;
    head.right = right_head.left;
    write_head(node, head);
    right_head.left = node;
    ++right_head.level;
    write_head(right, right_head);
    return right;
}

// Hangs child where the path's entry at depth hung from (or at the root).
void relink(NameTable& table, int depth, NameRef child) {
    if (depth == 0) {
        table.root = child;
        return;
    }
    NameRef parent = store_path[depth - 1];
    Head head = read_head(parent);
    if (store_went_left[depth - 1])
        head.left = child;
    else
        head.right = child;
    write_head(parent, head);
}

// The name order between a stored name and a folded typed one, both upper case already.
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

// The typed name of the lookup under way, folded once.  A typed name longer than any stored
// one names nothing.
TextBuf<kLongestName + 1> folded_typed;

// The name of the entry being compared.
char entry_name[kLongestName + 1];

// The name order between an entry's name and a folded typed one, from its peeked start where
// that decides it.
int compare_peeked(NameRef entry, const Peek& peek, const char* typed) {
    uint8_t length = peek.head.name_length;
    for (uint8_t i = 0; i < length && i < kPeek; ++i) {
        unsigned char s = static_cast<unsigned char>(peek.start[i]);
        unsigned char t = static_cast<unsigned char>(typed[i]);
        if (s != t) return s < t ? -1 : 1;
    }
    if (length <= kPeek) return typed[length] ? -1 : 0;
    read_name(entry, peek.head, entry_name);
    return compare_folded_names(entry_name + kPeek, typed + kPeek);
}

void fill_node(NameNode& node, NameRef entry, const Head& head, const char* name) {
    text_copy(node.name, name, sizeof node.name);
    platform::names_read(value_place(entry, head), node.value, head.value_length);
    node.value[head.value_length] = 0;
    node.abbreviation_length = head.abbreviation_length;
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

NameRef NAME_STORE(NameTable& table, const char* name, const char* value) {
    NameNode& marks = found_node;
    char* key = SPLIT_ABBREV(name, &marks);
    upper_ascii_in_place(key);
    size_t key_length = text_length(key);
    size_t value_length = text_length(value);
    if (value_length > kLongestValue) value_length = kLongestValue;
    if (key_length > kLongestName) {
        heap_free(key);
        return 0;
    }

    int depth = 0;
    for (NameRef at = table.root; at;) {
        Head head = read_head(at);
        read_name(at, head, entry_name);
        int order = text_compare_folded(key, entry_name);
        if (order == 0) {
            heap_free(key);
            head.abbreviation_length = uint8_t(marks.abbreviation_length);
            if (value_length <= head.value_room) {
                head.value_length = uint8_t(value_length);
                platform::names_write(value_place(at, head), value, uint16_t(value_length));
                write_head(at, head);
                return table.root;
            }
            // A longer value moves the entry into a larger piece, links and all.
            Head moved = head;
            moved.value_length = moved.value_room = uint8_t(value_length);
            NameRef entry = platform::names_alloc(entry_size(moved));
            if (!entry) return 0;
            write_head(entry, moved);
            platform::names_write(name_place(entry), entry_name, moved.name_length);
            platform::names_write(value_place(entry, moved), value, uint16_t(value_length));
            relink(table, depth, entry);
            platform::names_free(at, entry_size(head));
            return table.root;
        }
        store_path[depth] = at;
        store_went_left[depth] = order < 0;
        ++depth;
        at = order < 0 ? head.left : head.right;
    }

    Head head = {0, 0, 1, uint8_t(marks.abbreviation_length), uint8_t(key_length), uint8_t(value_length),
                 uint8_t(value_length)};
    NameRef entry = platform::names_alloc(entry_size(head));
    if (!entry) {
        heap_free(key);
        return 0;
    }
    write_head(entry, head);
    platform::names_write(name_place(entry), key, uint16_t(key_length));
    platform::names_write(value_place(entry, head), value, uint16_t(value_length));
    heap_free(key);
    relink(table, depth, entry);
    ++table.count;

    while (depth > 0) {
        --depth;
        NameRef node = store_path[depth];
        NameRef balanced = split(skew(node));
        if (balanced != node) relink(table, depth, balanced);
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
    NodeStack& stack = lookup_stack;
    stack.top = 0;
    for (NameRef at = table.root; at;) {
        Peek peek;
        platform::names_read(at, &peek, sizeof peek);
        const Head& head = peek.head;
        int order = compare_peeked(at, peek, folded);
        // A stored name equal to the typed one always accepts it, and no other candidate
        // sorts below it.
        if (order == 0) {
            read_name(at, head, entry_name);
            fill_node(found_node, at, head, entry_name);
            *value = found_node.value;
            *node = &found_node;
            return 1;
        }
        if (order > 0) stack.push(at);
        at = order > 0 ? head.left : head.right;
    }

    while (NameRef candidate = stack.pop()) {
        Head head = read_head(candidate);
        read_name(candidate, head, entry_name);
        if (!begins_with_folded(entry_name, folded)) break;
        if (NAME_MATCH(typed, entry_name, head.abbreviation_length) == 0) {
            fill_node(found_node, candidate, head, entry_name);
            *value = found_node.value;
            *node = &found_node;
            return 1;
        }
        // An empty name can be accepted only by the empty stored name, which sorts first.
        if (!*typed) break;
        stack.push_left_spine(head.right);
    }
    return -1;
}

void NAME_WALK(const NameTable& table, NameVisitor visit, void* context) {
    NodeStack& stack = walk_stack;
    stack.top = 0;
    stack.push_left_spine(table.root);
    while (NameRef entry = stack.pop()) {
        Head head = read_head(entry);
        read_name(entry, head, walked_node.name);
        fill_node(walked_node, entry, head, walked_node.name);
        visit(walked_node, context);
        stack.push_left_spine(head.right);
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

bool forget_lost_names() {
    if (!platform::names_memory_lost()) return false;
    reset_name_tables();
    report<Msg::NAMELOST>();
    return true;
}

int name_table_height(const NameTable& table) {
    NameRef entries[kMaxHeight];
    int depths[kMaxHeight];
    int top = 0, height = 0;
    if (table.root) {
        entries[top] = table.root;
        depths[top++] = 1;
    }
    while (top > 0) {
        --top;
        NameRef entry = entries[top];
        int depth = depths[top];
        if (depth > height) height = depth;
        Head head = read_head(entry);
        NameRef children[2] = {head.left, head.right};
        for (NameRef child : children) {
            if (!child || top == kMaxHeight) continue;
            entries[top] = child;
            depths[top++] = depth + 1;
        }
    }
    return height;
}
