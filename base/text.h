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

// The body of every TextBuf, whatever its size, so that the code exists once.
class TextArea {
public:
    const char* c_str() const { return data_; }
    char* data() { return data_; }
    size_t length() const { return length_; }
    bool empty() const { return length_ == 0; }
    void clear() { length_ = 0; data_[0] = 0; }

    bool append(char c);
    bool append(const char* text);
    bool append(const char* text, size_t count);
    bool assign(const char* text);
    // After writing into data() directly.
    void sync();
    void truncate(size_t new_length);

protected:
    constexpr TextArea(char* data, size_t capacity) : data_(data), capacity_(capacity) {}

private:
    char* data_;
    size_t capacity_;
    size_t length_ = 0;
};

// A fixed text area of N bytes: at most N-1 characters and the zero.  Appends that do not
// fit store what fits and report false; nothing is ever written past the area.
template <size_t N>
class TextBuf : public TextArea {
public:
    static constexpr size_t capacity = N - 1;
    constexpr TextBuf() : TextArea(storage_, N - 1) {}
    TextBuf(const TextBuf&) = delete;
    TextBuf& operator=(const TextBuf&) = delete;

private:
    char storage_[N] = {};
};
