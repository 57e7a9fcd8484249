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
    if (capacity == 0) return *source == 0;
    size_t i = 0;
    for (; source[i] && i + 1 < capacity; ++i) destination[i] = source[i];
    destination[i] = 0;
    return source[i] == 0;
}

bool TextArea::append(char c) {
    if (length_ >= capacity_) return false;
    data_[length_++] = c;
    data_[length_] = 0;
    return true;
}

bool TextArea::append(const char* text, size_t count) {
    size_t room = capacity_ - length_;
    size_t taken = count < room ? count : room;
    for (size_t i = 0; i < taken; ++i) data_[length_ + i] = text[i];
    length_ += taken;
    data_[length_] = 0;
    return taken == count;
}

bool TextArea::append(const char* text) { return append(text, text_length(text)); }

bool TextArea::assign(const char* text) {
    clear();
    return append(text);
}

void TextArea::sync() {
    length_ = 0;
    while (length_ < capacity_ && data_[length_]) ++length_;
    data_[length_] = 0;
}

void TextArea::truncate(size_t new_length) {
    if (new_length < length_) {
        length_ = new_length;
        data_[length_] = 0;
    }
}
