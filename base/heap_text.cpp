// Heap copies of texts, over whichever heap the program is linked with.
#include "base/heap.h"

#include "base/text.h"

// Copies exactly length bytes without looking for a zero, so text may be part of a longer one. The
// copy belongs to the caller, who releases it with heap_free.
char* heap_text_n(const char* text, size_t length) {
    char* copy = static_cast<char*>(heap_alloc(length + 1));
    if (!copy) return nullptr;
    for (size_t i = 0; i < length; ++i) copy[i] = text[i];
    copy[length] = 0;
    return copy;
}

char* heap_text(const char* text) { return heap_text_n(text, text_length(text)); }

char* heap_text_concat(const char* first, const char* second) {
    size_t a = text_length(first), b = text_length(second);
    // One byte more than both texts, for the shared ending zero.
    char* copy = static_cast<char*>(heap_alloc(a + b + 1));
    if (!copy) return nullptr;
    for (size_t i = 0; i < a; ++i) copy[i] = first[i];
    for (size_t i = 0; i < b; ++i) copy[a + i] = second[i];
    copy[a + b] = 0;
    return copy;
}
