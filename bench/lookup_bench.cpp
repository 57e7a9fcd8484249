// Nanoseconds per NAME_LOOKUP at 100, 1,000 and 10,000 names: random lookups of defined names
// and of their abbreviations, and the same for 64 names looked up over and over, where the
// nodes on their paths stay in the processor's cache.  The cost should grow with the tree's
// depth only; what the first figures add beyond that is memory latency.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "names/name_table.h"
#include "tests/fake/fake_platform.h"

namespace {

volatile long sink;

struct Names {
    std::vector<std::string> full;
    std::vector<std::string> abbreviated;
};

// Names of 6 to 10 letters; each defined with a mark after its third character, so a typed
// leading part of 3 or more letters is accepted.
Names define_names(int count, std::mt19937& random) {
    Names names;
    while (static_cast<int>(names.full.size()) < count) {
        std::string name;
        int length = 6 + static_cast<int>(random() % 5);
        for (int i = 0; i < length; ++i) name += static_cast<char>('A' + random() % 26);
        const char* value;
        NameNode* node;
        if (NAME_LOOKUP(symbol_table, name.c_str(), &value, &node) == 1) continue;
        std::string typed = name.substr(0, 3) + "*" + name.substr(3);
        NAME_STORE(symbol_table, typed.c_str(), "value");
        names.full.push_back(name);
        names.abbreviated.push_back(name.substr(0, 3 + random() % (name.size() - 2)));
    }
    return names;
}


// The best of several rounds, so other work on the machine does not count.
double nanoseconds_per_lookup(const std::vector<std::string>& typed, size_t distinct, std::mt19937& random) {
    const int rounds = 7;
    const int lookups = 500000;
    std::vector<const char*> order(4096);
    for (const char*& name : order) name = typed[random() % distinct].c_str();
    double best = 1e30;
    for (int round = 0; round < rounds; ++round) {
        long found = 0;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < lookups; ++i) {
            const char* value;
            NameNode* node;
            found += NAME_LOOKUP(symbol_table, order[i & 4095], &value, &node);
        }
        auto elapsed = std::chrono::steady_clock::now() - start;
        sink = found;
        if (found != lookups) std::printf("  (some lookups failed: %ld of %d)\n", found, lookups);
        best = std::min(best, std::chrono::duration<double, std::nano>(elapsed).count() / lookups);
    }
    return best;
}

}  // namespace

int main() {
    const int sizes[] = {100, 1000, 10000};
    double full[3];
    double abbreviated[3];
    double warm[3];
    for (int i = 0; i < 3; ++i) {
        fake::reset(64 * 1024 * 1024);
        reset_name_tables();
        std::mt19937 random(1991 + i);
        Names names = define_names(sizes[i], random);
        full[i] = nanoseconds_per_lookup(names.full, names.full.size(), random);
        abbreviated[i] = nanoseconds_per_lookup(names.abbreviated, names.abbreviated.size(), random);
        warm[i] = nanoseconds_per_lookup(names.abbreviated, 64, random);
        std::printf("%6d names, height %2d: %6.1f ns per full name, %6.1f per abbreviation, %6.1f per warm abbreviation\n",
                    sizes[i], name_table_height(symbol_table), full[i], abbreviated[i], warm[i]);
    }
    std::printf("10,000 / 100: %.2f (full names), %.2f (abbreviations), %.2f (warm abbreviations)\n",
                full[2] / full[0], abbreviated[2] / abbreviated[0], warm[2] / warm[0]);
    return 0;
}
