#include "names/translate.h"

#include "base/limits.h"
#include "base/heap.h"
#include "core/messages.h"

namespace {

// Translations and substitutions never nest, so their working areas live here rather than
// on the small DOS stack.
TextBuf<kTranslationSize> logical_output;
TextBuf<kTranslationSize> symbol_output;
TextBuf<kTranslationSize> lookup_name;
TextBuf<kLineSize> first_undefined;  // a reference is part of an argument text

bool is_one_of(char c, const char* set) { return c != 0 && text_contains(set, c); }

// Looks a piece of text up by name; a piece longer than any area could hold names nothing.
int32_t lookup_piece(const NameTable& table, const char* start, size_t length, const char** value) {
    lookup_name.clear();
    if (!lookup_name.append(start, length)) return -1;
    NameNode* node;
    return NAME_LOOKUP(table, lookup_name.c_str(), value, &node);
}

// One blank-separated word of a translation, appended to the output.
void translate_word(const NameTable& table, const char* word, size_t length, const char* separators) {
    size_t first_separator = 0;
    while (first_separator < length && !is_one_of(word[first_separator], separators)) ++first_separator;

    const char* value;
    if (first_separator == length) {
        if (lookup_piece(table, word, length, &value) == 1)
            logical_output.append(value);
        else
            logical_output.append(word, length);
        return;
    }

    size_t prefix_start = 0;
    while (prefix_start < length && is_one_of(word[prefix_start], separators)) ++prefix_start;
    size_t prefix_end = prefix_start;
    while (prefix_end < length && !is_one_of(word[prefix_end], separators)) ++prefix_end;
    if (prefix_end == prefix_start ||
        lookup_piece(table, word + prefix_start, prefix_end - prefix_start, &value) != 1) {
        logical_output.append(word, length);
        return;
    }
    logical_output.append(value);
    size_t remainder = prefix_end < length ? prefix_end + 1 : length;
    if (remainder < length) {
        size_t value_length = text_length(value);
        if (value_length == 0 || value[value_length - 1] != '\\') logical_output.append('\\');
        logical_output.append(word + remainder, length - remainder);
    }
}

}  // namespace

// A translation longer than 255 characters is cut there: DOS could not take more in any case.
char* TRANSLATE_LOGICALS(const NameTable& table, const char* input, const char* separators) {
    logical_output.clear();
    const char* rest = input;
    for (;;) {
        while (is_blank(*rest)) ++rest;
        if (!*rest) break;
        const char* word = rest;
        while (*rest && !is_blank(*rest)) ++rest;
        translate_word(table, word, static_cast<size_t>(rest - word), separators);
        if (!*rest) break;
        ++rest;  // the blank that ended the word
        if (!*rest) break;
        logical_output.append(' ');
    }
    // Reported under symbol substitution's name, as the out-of-memory report has always
    // named both translations.
    return checked_text_n(logical_output.c_str(), logical_output.length(), "TRANSLATE_SYMBOLS");
}

void SYMBOL_APPEND(const NameTable& table, const char* name, TextBuf<kTranslationSize>& output) {
    const char* value;
    NameNode* node;
    if (NAME_LOOKUP(table, name, &value, &node) != 1) return;
    if (output.length() + text_length(value) + 1 > kLongestTranslation) return;
    output.append(value);
}

namespace {

// Ends a reference: the value replaces the name, and a blank that ended it stays behind.  An
// empty reference names nothing, not even the empty name that DEFINE SYMBOL * leaves.
void end_reference(const NameTable& table, const char* name, size_t length, bool ended_by_blank) {
    lookup_name.clear();
    if (length && lookup_name.append(name, length)) {
        const char* value;
        NameNode* node;
        if (first_undefined.empty() && NAME_LOOKUP(table, lookup_name.c_str(), &value, &node) != 1)
            first_undefined.assign(lookup_name.c_str());
        SYMBOL_APPEND(table, lookup_name.c_str(), symbol_output);
    } else if (length && first_undefined.empty()) {
        first_undefined.append(name, length > kLongestLine ? kLongestLine : length);  // no name that long is defined
    }
    if (ended_by_blank) symbol_output.append(' ');
}

}  // namespace

// Plain characters that would carry the result past 255 are cut there, like a value that
// does not fit; nothing is written beyond the area.
const char* TRANSLATE_SYMBOLS(const NameTable& table, const char* input, const char* quotes) {
    // The result area is also the kept last result; an input that is that result is read
    // from a copy, so it can be fed back in.
    char* own_copy = nullptr;
    uintptr_t area = reinterpret_cast<uintptr_t>(symbol_output.c_str());
    uintptr_t given = reinterpret_cast<uintptr_t>(input);
    if (given >= area && given < area + kTranslationSize) input = own_copy = checked_text(input, "TRANSLATE_SYMBOLS");
    symbol_output.clear();
    first_undefined.clear();
    bool inside = false;
    const char* name = nullptr;

    const char* at = input;
    for (; *at; ++at) {
        char c = *at;
        if (!inside) {
            if (is_one_of(c, quotes)) {
                inside = true;
                name = at + 1;
            } else {
                symbol_output.append(c);
            }
        } else if (is_one_of(c, quotes) || is_blank(c)) {
            end_reference(table, name, static_cast<size_t>(at - name), is_blank(c));
            inside = false;
        }
    }
    // The quote set follows the input as its end mark: a reference still open is closed as if
    // by a quote, and any reference the mark itself opens has an empty name.
    for (const char* mark = quotes; *mark; ++mark) {
        if (!inside) {
            inside = true;
            name = at;
        } else {
            end_reference(table, name, static_cast<size_t>(at - name), false);
            inside = false;
        }
    }

    heap_free(own_copy);
    return symbol_output.c_str();
}

const char* undefined_reference() { return first_undefined.c_str(); }
