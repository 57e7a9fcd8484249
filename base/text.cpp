/*
 * Works on zero-ended texts byte by byte and keeps a TextArea's length in step with its bytes. The
 * appends, assign and truncate leave a zero at bytes()[length]; code that writes the bytes
 * directly must call sync before the length is right again.
 */
#include "base/text.h"

size_t text_length(const char* text) {
    size_t length = 0;
    while (text[length]) ++length;
    return length;
}

bool text_equal(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

int text_compare_folded_n(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(upper_ascii(a[i]));
        unsigned char y = static_cast<unsigned char>(upper_ascii(b[i]));
        if (x != y) return x < y ? -1 : 1;
        // Both texts end here, so they are equal; stopping also lets text_compare_folded pass
        // SIZE_MAX as n.
        if (x == 0) return 0;
    }
    return 0;
}

int text_compare_folded(const char* a, const char* b) { return text_compare_folded_n(a, b, SIZE_MAX); }

const char* text_find(const char* text, char character) {
    for (; *text; ++text)
        if (*text == character) return text;
    return nullptr;
}

bool text_contains(const char* text, char character) { return text_find(text, character) != nullptr; }

void upper_ascii_in_place(char* text) {
    for (; *text; ++text) *text = upper_ascii(*text);
}

bool text_copy(char* destination, const char* source, size_t capacity) {
    // With no room even for the zero, nothing is written, and only an empty source counts as
    // whole.
    if (capacity == 0) return *source == 0;
    size_t i = 0;
    for (; source[i] && i + 1 < capacity; ++i) destination[i] = source[i];
    destination[i] = 0;
    return source[i] == 0;
}

bool TextArea::append(char c, size_t capacity) {
    if (length >= capacity) return false;
    char* data = bytes();
    data[length++] = c;
    // capacity leaves out the ending zero, so even at length == capacity this byte lies inside the
    // TextBuf's storage.
    data[length] = 0;
    return true;
}

bool TextArea::append(const char* text, size_t count, size_t capacity) {
    size_t room = capacity - length;
    bool whole = count <= room;
    if (!whole) count = room;
    char* out = bytes() + length;
    length += count;
    while (count--) *out++ = *text++;
    *out = 0;
    return whole;
}

bool TextArea::append(const char* text, size_t capacity) { return append(text, text_length(text), capacity); }

bool TextArea::assign(const char* text, size_t capacity) {
    length = 0;
    return append(text, capacity);
}

void TextArea::sync(size_t capacity) {
    char* data = bytes();
    length = 0;
    while (length < capacity && data[length]) ++length;
    // Without a zero in the first capacity bytes, the text is ended there.
    data[length] = 0;
}

void TextArea::truncate(size_t new_length) {
    if (new_length < length) {
        length = new_length;
        bytes()[length] = 0;
    }
}
