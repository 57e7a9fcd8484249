/*
 * Turns an error number into a fixed text, from an array for 0 to 22 and from a switch for 33 to
 * 35.
 */
#include "core/error_texts.h"

namespace {

// The position is the error number, so inserting or removing a row shifts the meaning of those
// after it.
constexpr const char* kErrorTexts[] = {
    "Error 0\n",
    "Invalid function number\n",
    "No such file or directory\n",
    "Path not found\n",
    "Too many open files\n",
    "Permission denied\n",
    "Bad file number\n",
    "Memory arena trashed\n",
    "Not enough memory\n",
    "Invalid memory block address\n",
    "Invalid environment\n",
    "Invalid format\n",
    "Invalid access code\n",
    "Invalid data\n",
    "Unknown error\n",  // 14 has no text of its own
    "No such device\n",
    "Attempted to remove current directory\n",
    "Not same device\n",
    "No more files\n",
    "Invalid argument\n",
    "Arg list too big\n",
    "Exec format error\n",
    "Cross-device link\n",
};

}  // namespace

const char* error_text(int number) {
    // The limit follows the array's size; negative numbers and 23 to 32 reach the switch and get
    // "Unknown error".
    if (number >= 0 && number < static_cast<int>(sizeof kErrorTexts / sizeof kErrorTexts[0])) return kErrorTexts[number];
    switch (number) {
    case 33: return "Math argument\n";
    case 34: return "Result too large\n";
    case 35: return "File already exists\n";
    default: return "Unknown error\n";
    }
}
