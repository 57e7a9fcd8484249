// Zero-ended byte texts in code page 437, and fixed areas that know their capacity.
// Letter case is folded for the ASCII letters a to z only.
#pragma once

#include <cstddef>
#include <cstdint>

size_t text_length(const char* text);
bool text_equal(const char* a, const char* b);

// Compares under the name order: ASCII letters folded, bytes unsigned, a leading part first.
int text_compare_folded(const char* a, const char* b);
// Compares the first n bytes the same way (a text shorter than n compares its zero).
int text_compare_folded_n(const char* a, const char* b, size_t n);

bool text_contains(const char* text, char character);
const char* text_find(const char* text, char character);  // first occurrence or null

inline char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline bool is_blank(char c) { return c == ' '; }
void upper_ascii_in_place(char* text);

// Copies at most capacity-1 bytes and ends the copy; false when the source was cut.
bool text_copy(char* destination, const char* source, size_t capacity);

// What the code shared by every TextBuf size sees of one: the length, with the bytes right
// behind it.  The capacity comes from the TextBuf's type at each call, so an area holds
// nothing but zeros until it is written and lands in the zero-filled data of KOV.COM.
class TextArea {
public:
    size_t length = 0;

    bool append(char c, size_t capacity);
    bool append(const char* text, size_t capacity);
    bool append(const char* text, size_t count, size_t capacity);
    bool assign(const char* text, size_t capacity);
    void sync(size_t capacity);
    void truncate(size_t new_length);

private:
    template <size_t N>
    friend class TextBuf;
    constexpr TextArea() = default;  // only inside a TextBuf, where the bytes are
    char* bytes() { return reinterpret_cast<char*>(this + 1); }
};

// A fixed text area of N bytes: at most N-1 characters and the zero.  Appends that do not
// fit store what fits and report false; nothing is ever written past the area.
template <size_t N>
class TextBuf {
public:
    static constexpr size_t capacity = N - 1;
    constexpr TextBuf() {
        static_assert(offsetof(TextBuf, storage_) == sizeof(TextArea), "the bytes follow the length");
    }
    TextBuf(const TextBuf&) = delete;
    TextBuf& operator=(const TextBuf&) = delete;

    const char* c_str() const { return storage_; }
    char* data() { return storage_; }
    size_t length() const { return area_.length; }
    bool empty() const { return area_.length == 0; }
    void clear() {
        area_.length = 0;
        storage_[0] = 0;
    }

    // Out of line for each size, so that a call passes no capacity: the calls are many,
    // the sizes few, and KOV.COM's code stays smaller.
    __attribute__((noinline)) bool append(char c) { return area_.append(c, capacity); }
    __attribute__((noinline)) bool append(const char* text) { return area_.append(text, capacity); }
    __attribute__((noinline)) bool append(const char* text, size_t count) {
        return area_.append(text, count, capacity);
    }
    __attribute__((noinline)) bool assign(const char* text) { return area_.assign(text, capacity); }
    // After writing into data() directly.
    __attribute__((noinline)) void sync() { area_.sync(capacity); }
    void truncate(size_t new_length) { area_.truncate(new_length); }

private:
    TextArea area_;
    char storage_[N] = {};
};
