// TRANSLATE_LOGICALS with logical names defined, against the translation rule written out
// again; the result never exceeds 255 characters.
#include "base/heap.h"
#include "names/name_table.h"
#include "names/translate.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/name_input.h"

namespace {

// A word without a colon is looked up whole. Otherwise the name lies between any leading colons
// and the next colon, and the rest is joined to its value: with A defined as "C:\X", the word
// ":A:B" gives "C:\X\B".
std::string translate_word(const NameTable& table, const std::string& word) {
    size_t colon = word.find(':');
    if (colon == std::string::npos) {
        const char* value = fuzz::lookup(table, word);
        return value ? value : word;
    }
    size_t start = word.find_first_not_of(':');
    if (start == std::string::npos) return word;
    size_t end = word.find(':', start);
    // Only leading colons were found, as in ":A", so the name runs to the end of the word and no
    // remainder follows.
    if (end == std::string::npos) end = word.size();
    const char* value = fuzz::lookup(table, word.substr(start, end - start));
    // An undefined name gives back the whole word, colons included.
    if (!value) return word;
    std::string out = value;
    std::string remainder = end < word.size() ? word.substr(end + 1) : std::string();
    if (!remainder.empty()) {
        // One backslash separates value and remainder unless the value already ends in one. An
        // empty value still gets it, so the remainder "B" becomes "\B".
        if (out.empty() || out.back() != '\\') out += '\\';
        out += remainder;
    }
    return out;
}

std::string translate(const NameTable& table, const std::string& input) {
    std::string out;
    size_t at = 0;
    for (;;) {
        while (at < input.size() && input[at] == ' ') ++at;
        if (at >= input.size()) break;
        size_t end = input.find(' ', at);
        if (end == std::string::npos) end = input.size();
        fuzz::append_bounded(out, translate_word(table, input.substr(at, end - at)));
        // A single blank at the very end is dropped: "A " gives "A". With two, the loop goes on,
        // so "A  " gives "A " and "A  B" gives "A B".
        if (end + 1 >= input.size()) break;
        at = end + 1;
        fuzz::append_bounded(out, " ");
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in = fuzz::read_input(data, size);
    fuzz::Shell shell(in.heap_size);
    fuzz::run_guarded([&] {
        fuzz::NameInput names = fuzz::define_names(logical_table, in.bytes, 255, ':');
        char* result = TRANSLATE_LOGICALS(logical_table, names.subject.c_str(), ":");
        // The result is copied into got because the block is freed before the comparison.
        std::string got = result, expected = translate(logical_table, names.subject);
        heap_free(result);
        FUZZ_CHECK_EQ(got, expected, in.bytes);
        FUZZ_CHECK(got.size() <= 255, in.bytes, got);
    });
    return 0;
}
