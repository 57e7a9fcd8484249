/*
 * Expands a format into a buffer of fixed size. format_text only gathers its arguments and hands
 * them to format_text_v, which walks the format once and sends the text it produces through a
 * Sink, numbers by way of put_number. The Sink drops what does not fit, so its callers never check
 * for room, and the result counts the characters stored, not those dropped.
 */
#include "base/format.h"

#include <cstdint>

namespace {

struct Sink {
    char* out;
    size_t capacity;
    size_t length;
    void put(char c) {
        // One byte is kept back for the ending zero: with capacity 4 at most 3 characters are
        // stored. A capacity of 0 stores none.
        if (length + 1 < capacity) out[length++] = c;
    }
};

void put_number(Sink& sink, unsigned long value, bool negative, unsigned base, int width, bool zero_pad) {
    char digits[24];
    int count = 0;
    do {
        unsigned digit = static_cast<unsigned>(value % base);
        digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10);
        value /= base;
    } while (value);
    int total = count + (negative ? 1 : 0);
    // The sign goes before padding zeros but after padding blanks: -5 in width 4 gives "-005" or "
    // -5".
    if (negative && zero_pad) sink.put('-');
    for (; total < width; ++total) sink.put(zero_pad ? '0' : ' ');
    if (negative && !zero_pad) sink.put('-');
    while (count) sink.put(digits[--count]);
}

}  // namespace

size_t format_text_v(char* out, size_t capacity, const char* format, va_list arguments) {
    Sink sink{out, capacity, 0};
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            sink.put(*p);
            continue;
        }
        ++p;
        bool zero_pad = false;
        int width = 0;
        if (*p == '0') zero_pad = true, ++p;
        while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
        bool is_long = false;
        if (*p == 'l') is_long = true, ++p;
        switch (*p) {
        case 's': {
            const char* text = va_arg(arguments, const char*);
            if (!text) text = "(null)";
            size_t length = 0;
            while (text[length]) ++length;
            for (size_t pad = length; pad < static_cast<size_t>(width); ++pad) sink.put(' ');
            for (size_t i = 0; i < length; ++i) sink.put(text[i]);
            break;
        }
        case 'c':
            sink.put(static_cast<char>(va_arg(arguments, int)));
            break;
        case 'd': {
            long value = is_long ? va_arg(arguments, long) : va_arg(arguments, int);
            // Negating as unsigned gives the most negative long its magnitude too, where -value
            // would overflow.
            unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
            put_number(sink, magnitude, value < 0, 10, width, zero_pad);
            break;
        }
        case 'u':
        case 'x': {
            unsigned long value = is_long ? va_arg(arguments, unsigned long) : va_arg(arguments, unsigned);
            put_number(sink, value, false, *p == 'x' ? 16 : 10, width, zero_pad);
            break;
        }
        case '%':
            sink.put('%');
            break;
        case 0:
            // The format ended inside a conversion; stepping back lets the loop's ++p land on the
            // zero again instead of passing it.
            --p;
            break;
        default:
            sink.put('%');
            sink.put(*p);
        }
    }
    if (capacity) out[sink.length] = 0;
    return sink.length;
}

size_t format_text(char* out, size_t capacity, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    size_t length = format_text_v(out, capacity, format, arguments);
    va_end(arguments);
    return length;
}
