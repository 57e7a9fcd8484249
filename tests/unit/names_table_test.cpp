#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/heap.h"
#include "base/text.h"
#include "core/messages.h"
#include "names/name_table.h"
#include "tests/fake/fake_platform.h"

namespace {

class NameTables : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        reset_name_tables();
        SET_COLOURS(1);
    }
    NameTable table;
};

// The value found for typed, or "(none)".
std::string found(const NameTable& table, const char* typed) {
    // Both outputs start as a non-null dummy address, so a failed lookup that leaves them
    // untouched is caught by the null checks below. The dummies are compared but not dereferenced:
    // the node is read only after a result of 1.
    const char* value = reinterpret_cast<const char*>(1);
    NameNode* node = reinterpret_cast<NameNode*>(1);
    int32_t result = NAME_LOOKUP(table, typed, &value, &node);
    if (result != 1) {
        EXPECT_EQ(result, -1) << typed;
        EXPECT_EQ(value, nullptr) << typed;
        EXPECT_EQ(node, nullptr) << typed;
        return "(none)";
    }
    EXPECT_EQ(value, node->value) << typed;
    return value;
}

// Collects the stored names in walk order. The callback captures nothing, so the vector reaches it
// through the context pointer. Names are copied into strings, and the result therefore stays valid
// after later stores.
std::vector<std::string> walk(const NameTable& table) {
    std::vector<std::string> names;
    NAME_WALK(
        table, [](const NameNode& node, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(node.name); },
        &names);
    return names;
}


// NAME_DISPLAY hands over a heap block that the caller must free, so the text is copied into a
// string first. A null result shows up as "(null)" in a comparison instead of crashing the string
// constructor.
std::string display(const NameNode& node) {
    char* text = NAME_DISPLAY(node);
    std::string result = text ? text : "(null)";
    heap_free(text);
    return result;
}

TEST_F(NameTables, SplitAbbrevTakesOutTheFirstMarkOnly) {
    struct Case {
        const char* typed;
        const char* key;
        int16_t length;
    };
    // The length is the number of characters before the first '*'. In "A*B*C" that is 1, and the
    // second star stays in the key as an ordinary character. A leading star gives 0, the same as
    // no mark, so "*X" and "X" cannot be told apart by length.
    const Case cases[] = {{"DIR*ECTORY", "DIRECTORY", 3}, {"SHOW*", "SHOW", 4}, {"A*B*C", "AB*C", 1},
                          {"*X", "X", 0},                 {"PLAIN", "PLAIN", 0}, {"", "", 0}};
    for (const Case& c : cases) {
        NameNode node{};
        // Preset to a value no case expects, so a name without a mark passes only if SPLIT_ABBREV
        // really writes 0.
        node.abbreviation_length = 99;
        char* key = SPLIT_ABBREV(c.typed, &node);
        EXPECT_STREQ(key, c.key) << c.typed;
        EXPECT_EQ(node.abbreviation_length, c.length) << c.typed;
        heap_free(key);
        // The node is optional: with a null pointer the caller still gets the key, and still has
        // to free it.
        key = SPLIT_ABBREV(c.typed, nullptr);
        EXPECT_STREQ(key, c.key) << c.typed;
        heap_free(key);
    }
}

TEST_F(NameTables, MatchingAndTheLowestNameWins) {
    struct Case {
        std::vector<const char*> defined;  // each name's value is the name itself
        const char* typed;
        const char* expected;
    };
    // A typed name must be a leading part of the key, no shorter than the mark, or the whole key.
    // With "D*IR" and "D*ELETE", "D" fits both and DELETE wins because it sorts first, while "DI"
    // fits DIR alone. "A*B*C" has the key "AB*C", so "AB*" is accepted but "ABC" differs at the
    // third character. An abbreviation length of 0 does not let the empty string match.
    const Case cases[] = {
        {{"DIR*ECTORY"}, "DIR", "DIR*ECTORY"},
        {{"DIR*ECTORY"}, "DIRE", "DIR*ECTORY"},
        {{"DIR*ECTORY"}, "DIRECTORY", "DIR*ECTORY"},
        {{"DIR*ECTORY"}, "dir", "DIR*ECTORY"},
        {{"DIR*ECTORY"}, "DI", "(none)"},
        {{"DIR*ECTORY"}, "DIRECTORYX", "(none)"},
        {{"DIR*ECTORY"}, "DIRX", "(none)"},
        {{"SHOW*"}, "SHOW", "SHOW*"},
        {{"SHOW*"}, "SHO", "(none)"},
        {{"SHOW*"}, "SHOWS", "(none)"},
        {{"A*B*C"}, "A", "A*B*C"},
        {{"A*B*C"}, "AB", "A*B*C"},
        {{"A*B*C"}, "AB*", "A*B*C"},
        {{"A*B*C"}, "ab*c", "A*B*C"},
        {{"A*B*C"}, "ABC", "(none)"},
        {{"*X"}, "X", "*X"},
        {{"*X"}, "", "(none)"},
        {{"X"}, "", "(none)"},
        {{"D*IR", "D*ELETE"}, "D", "D*ELETE"},
        {{"D*IR", "D*ELETE"}, "DI", "D*IR"},
        {{"D*IR", "D*ELETE"}, "DEL", "D*ELETE"},
        {{"DIR", "DI*SPLAY"}, "DI", "DI*SPLAY"},
        {{"DIR", "DI*SPLAY"}, "DIR", "DIR"},
        {{"DI*SPLAY", "DIR"}, "DIS", "DI*SPLAY"},
        {{"DIR", "DIR*ECTORY"}, "DIR", "DIR"},
        {{"DIR*ECTORY", "DIR"}, "DIR", "DIR"},
        {{"DIR", "DIR*ECTORY"}, "DIRE", "DIR*ECTORY"},
        {{"A*A", "A*B", "A*C", "A*D"}, "A", "A*A"},
        {{"A*D", "A*C", "A*B", "AB*Z"}, "AB", "A*B"},
        {{"B", "A"}, "C", "(none)"},
        {{"\x80X*Y"}, "\x80X", "\x80X*Y"},
    };
    for (const Case& c : cases) {
        reset_name_tables();
        // A new table for each case, so that names defined by one case cannot answer the lookups
        // of the next.
        NameTable t;
        std::string label;
        for (const char* name : c.defined) {
            NAME_STORE(t, name, name);
            label += std::string(name) + " ";
        }
        EXPECT_EQ(found(t, c.typed), c.expected) << "defined " << label << "typed '" << c.typed << "'";
    }
}

// The entry is identified by its key without the mark and without regard to case. "DIR*ECTORY",
// "DIRE*CTORY" and "DIRECTORY" are therefore one entry, and each store replaces both its value and
// its abbreviation length.
TEST_F(NameTables, RedefinitionReplacesValueAndAbbreviation) {
    NAME_STORE(table, "DIR*ECTORY", "one");
    EXPECT_EQ(found(table, "DIR"), "one");
    NAME_STORE(table, "DIRE*CTORY", "two");  // the same entry, a longer mark
    EXPECT_EQ(found(table, "DIR"), "(none)");
    EXPECT_EQ(found(table, "DIRE"), "two");
    NAME_STORE(table, "DIRECTORY", "three");  // no mark: the abbreviation goes
    EXPECT_EQ(found(table, "DIRE"), "(none)");
    EXPECT_EQ(found(table, "DIRECTORY"), "three");
    NAME_STORE(table, "foo", "first");
    NAME_STORE(table, "FOO", "second");
    // "foo" and "FOO" share one entry, so four stores under two different keys beyond the first
    // leave just two names in the walk.
    EXPECT_EQ(walk(table), (std::vector<std::string>{"DIRECTORY", "FOO"}));
    EXPECT_EQ(found(table, "Foo"), "second");
}

// A replaced value's memory goes back to the heap, whether it was the first value or a later one.
TEST_F(NameTables, RedefinitionsDoNotGrowTheHeap) {
    NAME_STORE(table, "X", "first value");
    NAME_STORE(table, "Y", "other");
    NAME_STORE(table, "X", "odd1");
    NAME_STORE(table, "X", "even");
    // Measured after X has already been replaced twice, so the cost of the first replacements is
    // not counted. "odd1" and "even" have the same length, so each further replacement needs a
    // block of the same size and the free count must not move.
    uint32_t steady = heap_bytes_left();
    for (int i = 0; i < 1000; ++i) NAME_STORE(table, "X", i % 2 ? "odd1" : "even");
    EXPECT_EQ(heap_bytes_left(), steady);
    EXPECT_EQ(found(table, "X"), "odd1");
    EXPECT_EQ(found(table, "Y"), "other");
    // Memory handed out afterwards must not overlap what the table holds.
    std::vector<std::string> later;
    for (int i = 0; i < 200; ++i) {
        later.push_back("LATER" + std::to_string(i));
        NAME_STORE(table, later.back().c_str(), (later.back() + std::string(40, '.')).c_str());
    }
    EXPECT_EQ(found(table, "X"), "odd1");
    EXPECT_EQ(found(table, "Y"), "other");
    for (const std::string& name : later) EXPECT_EQ(found(table, name.c_str()), name + std::string(40, '.'));
    // 200 later names plus X and Y.
    EXPECT_EQ(walk(table).size(), 202u);
}

TEST_F(NameTables, WalkOrderAndDisplayForm) {
    const char* names[] = {"Z", "A_B", "\xFFY", "ABC", "9X", "\x80X", "AZ", "A", "SHOW*", "DIR*ECTORY", "AB"};
    for (const char* name : names) NAME_STORE(table, name, "v");
    // The order shows how names compare. "A_B" follows "AZ" because '_' (0x5F) lies above 'Z'
    // (0x5A); folding to lower case would put it before 'z' (0x7A). Bytes from 0x80 up come last,
    // which needs an unsigned comparison. A name precedes its own extensions, as with A, AB and
    // ABC.
    std::vector<std::string> expected = {"9X",        "A", "AB", "ABC", "AZ", "A_B", "DIRECTORY",
                                         "SHOW", "Z", "\x80X", "\xFFY"};
    EXPECT_EQ(walk(table), expected);

    std::vector<std::string> displays;
    NAME_WALK(
        table,
        [](const NameNode& node, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(display(node)); },
        &displays);
    // Display puts the star back after the stored number of characters: 3 for DIRECTORY, and 4 for
    // SHOW, where it lands at the end. Z has length 0 and gets none. The indexes follow the walk
    // order checked above.
    EXPECT_EQ(displays[6], "DIR*ECTORY");
    EXPECT_EQ(displays[7], "SHOW*");
    EXPECT_EQ(displays[8], "Z");
}

TEST_F(NameTables, EmptyTable) {
    EXPECT_EQ(found(table, "X"), "(none)");
    EXPECT_EQ(found(table, ""), "(none)");
    EXPECT_TRUE(walk(table).empty());
}

// Defined in descending order, the worst order for an unbalanced tree: every name is found,
// the walk is complete and ordered, and the tree stays shallow.
TEST_F(NameTables, TwoThousandNamesInDescendingOrder) {
    const int count = 2000;
    std::vector<std::string> names;
    for (int i = count - 1; i >= 0; --i) {
        char name[16];
        snprintf(name, sizeof name, "N%04d", i);
        names.push_back(name);
        std::string typed = std::string(name, 3) + "*" + (name + 3);  // N00*12: abbreviation length 3
        NAME_STORE(table, typed.c_str(), (std::string("value ") + name).c_str());
    }
    for (const std::string& name : names) EXPECT_EQ(found(table, name.c_str()), "value " + name) << name;
    // An abbreviation selects the lowest name that accepts it.
    EXPECT_EQ(found(table, "N00"), "value N0000");
    EXPECT_EQ(found(table, "N0012"), "value N0012");
    EXPECT_EQ(found(table, "N123"), "value N1230");
    EXPECT_EQ(found(table, "N2"), "(none)");
    EXPECT_EQ(found(table, "N20000"), "(none)");

    std::vector<std::string> listed = walk(table);
    std::vector<std::string> expected = names;
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    EXPECT_LE(name_table_height(table), 2 * std::log2(count + 1));
}

// Against the plain definition: the first name in name order that accepts the typed name.
TEST_F(NameTables, AgreesWithAnInOrderScan) {
    fake::reset(8 * 1024 * 1024);
    std::mt19937 random(12345);
    const char alphabet[] = {'A', 'B', 'b', '_', '1', '\x81'};
    auto random_name = [&](int max_length) {
        std::string name;
        int length = 1 + static_cast<int>(random() % max_length);
        for (int i = 0; i < length; ++i) name += alphabet[random() % sizeof alphabet];
        return name;
    };

    std::vector<std::pair<std::string, std::string>> definitions;
    for (int i = 0; i < 3000; ++i) {
        std::string name = random_name(5);
        std::string typed = name;
        if (random() % 2) typed.insert(random() % (name.size() + 1), "*");
        std::string value = "v" + std::to_string(i);
        NAME_STORE(table, typed.c_str(), value.c_str());
        definitions.emplace_back(typed, value);
    }
    std::vector<NameNode> in_order;
    NAME_WALK(table, [](const NameNode& node, void* context) { static_cast<std::vector<NameNode>*>(context)->push_back(node); },
              &in_order);
    ASSERT_TRUE(std::is_sorted(in_order.begin(), in_order.end(), [](const NameNode& a, const NameNode& b) {
        return text_compare_folded(a.name, b.name) < 0;
    }));
    for (size_t i = 1; i < in_order.size(); ++i) ASSERT_NE(text_compare_folded(in_order[i - 1].name, in_order[i].name), 0);

    for (int i = 0; i < 5000; ++i) {
        std::string typed = random_name(6);
        std::string expected = "(none)";
        for (const NameNode& node : in_order)
            if (NAME_MATCH(typed.c_str(), node.name, node.abbreviation_length) == 0) {
                expected = node.value;
                break;
            }
        ASSERT_EQ(found(table, typed.c_str()), expected) << typed;
    }
    EXPECT_LE(name_table_height(table), 2 * std::log2(in_order.size() + 1));
}

// In a large table, with the index by exact name in use, every definition, new or with a
// changed mark, must keep each answer equal to the in-order scan's.
// Longer names with their marks anywhere: the leading-part index answers most abbreviations
// itself (its runs stay short), and every answer is still the first accepting name in order,
// for parts of stored names as for strings stored nowhere.
TEST_F(NameTables, AbbreviationsAgreeWithAnInOrderScanInALargeTable) {
    fake::reset(8 * 1024 * 1024);
    std::mt19937 random(777);
    auto random_name = [&](int shortest, int longest) {
        std::string name;
        int length = shortest + static_cast<int>(random() % (longest - shortest + 1));
        for (int i = 0; i < length; ++i) name += static_cast<char>('A' + random() % 8);
        return name;
    };
    std::vector<std::string> names;
    for (int i = 0; i < 1500; ++i) {
        std::string name = random_name(4, 9);
        std::string typed = name;
        if (random() % 4) typed.insert(2 + random() % (name.size() - 2), "*");
        NAME_STORE(table, typed.c_str(), ("v" + std::to_string(i)).c_str());
        names.push_back(name);
    }
    std::vector<NameNode> in_order;
    NAME_WALK(table, [](const NameNode& node, void* context) { static_cast<std::vector<NameNode>*>(context)->push_back(node); },
              &in_order);
    auto check = [&](const std::string& typed, const std::string& after) {
        std::string expected = "(none)";
        for (const NameNode& node : in_order)
            if (NAME_MATCH(typed.c_str(), node.name, node.abbreviation_length) == 0) {
                expected = node.value;
                break;
            }
        ASSERT_EQ(found(table, typed.c_str()), expected) << typed << after;
    };
    for (int i = 0; i < 4000; ++i) {
        std::string typed = i % 2 ? names[random() % names.size()].substr(0, 1 + random() % 9) : random_name(1, 9);
        if (i % 7 == 0) typed[0] = static_cast<char>(typed[0] - 'A' + 'a');
        check(typed, "");
    }
    // Names get new marks, or lose them: each is found by its new leading part only.
    for (int round = 0; round < 400; ++round) {
        const std::string& name = names[random() % names.size()];
        std::string typed = name;
        if (round % 5) typed.insert(2 + random() % (name.size() - 2), "*");
        NAME_STORE(table, typed.c_str(), ("r" + std::to_string(round)).c_str());
        in_order.clear();
        NAME_WALK(table, [](const NameNode& node, void* context) { static_cast<std::vector<NameNode>*>(context)->push_back(node); },
                  &in_order);
        for (size_t length = 1; length <= name.size(); ++length) check(name.substr(0, length), " after " + typed);
    }
}

TEST_F(NameTables, LargeTableAnswersStayRightAsDefinitionsChange) {
    fake::reset(16 * 1024 * 1024);
    std::mt19937 random(1991);
    std::vector<std::string> names;
    for (int i = 0; i < 1100; ++i) {
        std::string name = "N" + std::to_string(i);
        NAME_STORE(table, name.c_str(), "plain");
        names.push_back(name);
    }
    // The entries in order, taken once after each definition.
    std::vector<NameNode> in_order;
    auto scan = [&](const char* typed) {
        for (const NameNode& node : in_order)
            if (NAME_MATCH(typed, node.name, node.abbreviation_length) == 0) return std::string(node.value);
        return std::string("(none)");
    };
    const char* probes[] = {"N", "N1", "N10", "N100", "N1000", "N2", "N9", "N10000", "M", "n5"};
    for (int round = 0; round < 300; ++round) {
        // A name of the table gets a new mark somewhere (or none), or a new name comes in.
        std::string name = random() % 4 ? names[random() % names.size()] : "N" + std::to_string(2000 + round);
        std::string typed = name;
        size_t mark = random() % (name.size() + 1);
        if (mark < name.size()) typed.insert(mark, "*");
        std::string value = "v" + std::to_string(round);
        NAME_STORE(table, typed.c_str(), value.c_str());
        in_order.clear();
        NAME_WALK(table, [](const NameNode& node, void* context) { static_cast<std::vector<NameNode>*>(context)->push_back(node); },
                  &in_order);
        for (const char* probe : probes) ASSERT_EQ(found(table, probe), scan(probe)) << "after " << typed << ", " << probe;
        std::string part = name.substr(0, 1 + random() % name.size());
        ASSERT_EQ(found(table, part.c_str()), scan(part.c_str())) << "after " << typed << ", " << part;
    }
}

// The host's tables grow with need: a hundred thousand symbols, each found, in order, in a
// tree that stays balanced.
TEST_F(NameTables, AHundredThousandSymbols) {
    fake::reset(64 * 1024 * 1024);
    constexpr int kCount = 100000;
    char name[16], value[24];
    for (int n = 0; n < kCount; ++n) {
        std::snprintf(name, sizeof name, "S%06d", (n * 7919) % kCount);
        std::snprintf(value, sizeof value, "V%06dabcdefghi", (n * 7919) % kCount);
        ASSERT_NE(NAME_STORE(table, name, value), 0u) << name;
    }
    EXPECT_EQ(table.count, static_cast<uint32_t>(kCount));
    for (int n = 0; n < kCount; n += 101) {
        std::snprintf(name, sizeof name, "S%06d", n);
        std::snprintf(value, sizeof value, "V%06dabcdefghi", n);
        ASSERT_EQ(found(table, name), value) << name;
    }
    std::vector<std::string> names = walk(table);
    ASSERT_EQ(names.size(), static_cast<size_t>(kCount));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_LE(name_table_height(table), 2 * std::log2(kCount + 1));
}

// When the memory for a definition is not there, the table stays as it was: a new name is
// not half stored, a redefinition keeps its old value, and the reserve is left for the next
// lines.
TEST_F(NameTables, ExhaustedMemoryLeavesTheTableAsItWas) {
    fake::reset(16 * 1024);
    int stored = 0;
    for (;; ++stored) {
        std::string name = "NAME" + std::to_string(stored);
        if (!NAME_STORE(table, name.c_str(), "some value text")) break;
    }
    EXPECT_GT(stored, 10);
    EXPECT_GE(heap_bytes_left(), 7u * 1024);
    EXPECT_EQ(found(table, ("NAME" + std::to_string(stored)).c_str()), "(none)");
    std::string longer(200, 'L');
    EXPECT_EQ(NAME_STORE(table, "NAME0", longer.c_str()), 0u);
    for (int n = 0; n < stored; ++n)
        ASSERT_EQ(found(table, ("NAME" + std::to_string(n)).c_str()), "some value text") << n;
    EXPECT_EQ(walk(table).size(), static_cast<size_t>(stored));
}

}  // namespace
