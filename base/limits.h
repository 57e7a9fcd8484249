// The shell's fixed text limits, each defined once.  A size counts the zero that ends a
// text; a longest does not.
#pragma once

#include <cstddef>

// A command line, a command word and an argument text: 82 characters.
constexpr size_t kLineSize = 83;
constexpr size_t kLongestLine = kLineSize - 1;

// The rendered prompt the editor shows.
constexpr size_t kPromptSize = 84;

// A substitution or a translation: 255 characters.
constexpr size_t kTranslationSize = 256;
constexpr size_t kLongestTranslation = kTranslationSize - 1;

// DOS passes a program at most 127 bytes of command tail: a length byte's worth less the
// leading blank and the closing carriage return.
constexpr size_t kLongestCommandTail = 125;
