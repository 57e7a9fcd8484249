// Formatted text for the shell's own formats: %s %c %d %ld %u %lu %x with an optional
// zero flag and width (%02d, %2d), and %%.  Output that does not fit is cut; the result is
// always ended.  Returns the length written.
#pragma once

#include <cstdarg>
#include <cstddef>

size_t format_text(char* out, size_t capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));
size_t format_text_v(char* out, size_t capacity, const char* format, va_list arguments);
