# cmake -DINPUT=program -DOUTPUT=header.h -DNAME=identifier -P embed.cmake
# A program's bytes as a C++ array, for kov to start it from memory.
file(READ ${INPUT} bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
file(WRITE ${OUTPUT} "// Made by cmake/embed.cmake from ${INPUT}.\n#pragma once\n"
     "inline constexpr unsigned char ${NAME}[] = {${bytes}};\n")
