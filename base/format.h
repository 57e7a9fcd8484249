// Formatted text for the shell's own formats: %s %c %d %ld %u %lu %x with an optional
// zero flag and width (%02d, %2d), and %%.  Output that does not fit is cut; the result is
// always ended.  Returns the length written.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

size_t format_text(char* out, size_t capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));
size_t format_text_v(char* out, size_t capacity, const char* format, va_list arguments);

// What a format asks of its arguments, so that a call can be checked at compile time.
enum class FormatArgument : uint8_t { Text, Int, Long, Unsigned, UnsignedLong, End, Unknown };

// What the index'th conversion of format takes (%c takes an Int); End past the last
// conversion, Unknown for a conversion format_text does not know.
constexpr FormatArgument format_argument(const char* format, size_t index) {
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '0') ++p;
        while (*p >= '0' && *p <= '9') ++p;
        bool is_long = *p == 'l';
        if (is_long) ++p;
        FormatArgument wanted = FormatArgument::Unknown;
        switch (*p) {
        case '%':
            if (!is_long) continue;
            break;
        case 's':
            if (!is_long) wanted = FormatArgument::Text;
            break;
        case 'c':
            if (!is_long) wanted = FormatArgument::Int;
            break;
        case 'd':
            wanted = is_long ? FormatArgument::Long : FormatArgument::Int;
            break;
        case 'u':
        case 'x':
            wanted = is_long ? FormatArgument::UnsignedLong : FormatArgument::Unsigned;
            break;
        default:
            break;
        }
        if (wanted == FormatArgument::Unknown || index == 0) return wanted;
        --index;
    }
    return FormatArgument::End;
}

// What an argument of type T arrives as, after the promotions of a variadic call.
template <typename T>
constexpr FormatArgument format_argument_of() {
    using Passed = decltype(+std::declval<T>());
    if constexpr (std::is_same_v<Passed, const char*> || std::is_same_v<Passed, char*>)
        return FormatArgument::Text;
    else if constexpr (std::is_same_v<Passed, int>)
        return FormatArgument::Int;
    else if constexpr (std::is_same_v<Passed, long>)
        return FormatArgument::Long;
    else if constexpr (std::is_same_v<Passed, unsigned>)
        return FormatArgument::Unsigned;
    else if constexpr (std::is_same_v<Passed, unsigned long>)
        return FormatArgument::UnsignedLong;
    else
        return FormatArgument::Unknown;
}

// Whether format takes exactly these arguments, in this order.  Stricter than the machine:
// an unsigned for %lu is refused even where the two have one size.
template <typename... Args>
constexpr bool format_accepts(const char* format) {
    constexpr FormatArgument given[] = {format_argument_of<Args>()..., FormatArgument::End};
    for (size_t i = 0; i <= sizeof...(Args); ++i) {
        FormatArgument wanted = format_argument(format, i);
        if (wanted == FormatArgument::Unknown || wanted != given[i]) return false;
    }
    return true;
}
