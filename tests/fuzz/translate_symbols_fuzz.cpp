// TRANSLATE_SYMBOLS with symbols defined, against the substitution rule written out again;
// the result never exceeds 255 characters, and substituting the last result again works on
// a text that the call itself overwrites.
#include "names/name_table.h"
#include "names/translate.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/name_input.h"

namespace {

// Walks the text with one flag: outside a reference characters are copied, inside they gather in
// name until a quote or a blank ends it. An undefined name leaves nothing behind.
std::string substitute(const NameTable& table, const std::string& input) {
    std::string out, name;
    bool inside = false;
    auto end_reference = [&](bool by_blank) {
        // An empty reference names nothing, whatever the table holds.
        const char* value = name.empty() ? nullptr : fuzz::lookup(table, name);
        // A value goes in whole or not at all. After 200 characters a value of 54 fits, since 200
        // + 54 + 1 is 255, and one of 55 is left out.
        if (value && out.size() + std::string(value).size() + 1 <= 255) out += value;
        // A closing quote is swallowed, but a blank that ends a reference stays in the text.
        if (by_blank) fuzz::append_bounded(out, " ");
        inside = false;
    };
    // The added quote closes a reference still open at the end, so "'A" reads as "'A'". If none is
    // open it merely opens an empty one, which adds nothing.
    for (char c : input + "'") {
        if (!inside) {
            if (c == '\'') {
                inside = true;
                name.clear();
            } else {
                fuzz::append_bounded(out, std::string(1, c));
            }
        } else if (c == '\'' || c == ' ') {
            end_reference(c == ' ');
        } else {
            name += c;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in = fuzz::read_input(data, size);
    fuzz::Shell shell(in.heap_size);
    fuzz::run_guarded([&] {
        fuzz::NameInput names = fuzz::define_names(symbol_table, in.bytes, 82, '\'');
        const std::string& subject = names.subject;

        std::string got = TRANSLATE_SYMBOLS(symbol_table, subject.c_str(), "'");
        std::string expected = substitute(symbol_table, subject);
        FUZZ_CHECK_EQ(got, expected, in.bytes);
        FUZZ_CHECK(got.size() <= 255, in.bytes, got);
        if (subject.find('\'') == std::string::npos) FUZZ_CHECK_EQ(got, subject, in.bytes);
        // A quote in the result can come only from a value, because those in the subject are all
        // used up as reference marks.
        if (!names.values_hold_quote) FUZZ_CHECK(got.find('\'') == std::string::npos, in.bytes, got);

        // The raw pointer is kept on purpose, with no copy made, so that the next call reads its
        // input from the previous result.
        const char* last = TRANSLATE_SYMBOLS(symbol_table, subject.c_str(), "'");
        std::string again = TRANSLATE_SYMBOLS(symbol_table, last, "'");
        // The expected text starts from got, a copy of the first result, because the text behind
        // last may be overwritten by now.
        std::string expected_again = substitute(symbol_table, got);
        FUZZ_CHECK_EQ(again, expected_again, in.bytes);
    });
    return 0;
}
