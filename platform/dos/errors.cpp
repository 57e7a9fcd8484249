// DOS error codes and the shell's error numbers.
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace {

struct ErrorMapping {
    uint8_t dos_code;
    uint8_t number;
};

constexpr ErrorMapping mappings[] = {
    {1, 1},   {2, 2},   {3, 2},   {4, 4},   {5, 5},   {6, 6},   {7, 8},   {8, 8},   {9, 8},
    {10, 20}, {11, 21}, {12, 5},  {13, 13}, {15, 15}, {16, 16}, {17, 17}, {18, 2},
    {32, 5},  {33, 5},  {80, 35},
};

}  // namespace

namespace dos {

void set_dos_error(uint16_t code) {
    int number = 19;  // any other failure: "Invalid argument"
    for (const ErrorMapping& mapping : mappings)
        if (mapping.dos_code == code) number = mapping.number;
    platform::set_error_number(number);
}

}  // namespace dos
