# kov for POSIX terminals, the unit tests, the fuzzers and the host test tools.
enable_testing()

# The tree builds without warnings, and stays so: a warning fails the build (a packager with
# another compiler may turn that off with -DKOV_WERROR=OFF).
option(KOV_WERROR "Treat compiler warnings as errors" ON)
set(KOV_WARNINGS -Wall -Wextra)
if(KOV_WERROR)
    list(APPEND KOV_WARNINGS -Werror)
endif()
set(KOV_SANITIZE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

find_path(VTERM_INCLUDE vterm.h REQUIRED)
find_library(VTERM_LIBRARY vterm REQUIRED)

# Code shared by the POSIX backend and the unit tests' fake platform.
set(KOV_HOST_SHARED ${CMAKE_SOURCE_DIR}/platform/screen_model.cpp
                    ${CMAKE_SOURCE_DIR}/platform/cp437.cpp
                    ${CMAKE_SOURCE_DIR}/platform/key_decoder.cpp
                    ${CMAKE_SOURCE_DIR}/platform/text_stream.cpp
                    ${CMAKE_SOURCE_DIR}/platform/last_error.cpp)

file(GLOB KOV_POSIX_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/posix/*.cpp)

add_executable(kov ${KOV_SHELL_SOURCES} ${KOV_HOST_SHARED} ${KOV_POSIX_SOURCES})
target_include_directories(kov PRIVATE ${CMAKE_SOURCE_DIR} ${VTERM_INCLUDE})
target_compile_options(kov PRIVATE ${KOV_WARNINGS} -O2)
# The process kov leaves behind for the session, a program of a few kilobytes with no library
# (Linux on x86-64; elsewhere kov starts its own program file for it), inside kov's own.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
    add_executable(kov_left_behind ${CMAKE_SOURCE_DIR}/platform/posix/left_behind/left_behind.c)
    target_compile_options(kov_left_behind PRIVATE ${KOV_WARNINGS} -Os -ffreestanding -fno-builtin
        -fno-stack-protector -fno-pie -fno-asynchronous-unwind-tables -fcf-protection=none)
    target_link_options(kov_left_behind PRIVATE -nostdlib -static -no-pie -s -Wl,--build-id=none
        -Wl,-z,noexecstack -Wl,-z,norelro)
    set(KOV_LEFT_BEHIND_HEADER ${CMAKE_BINARY_DIR}/generated/left_behind_program.h)
    add_custom_command(OUTPUT ${KOV_LEFT_BEHIND_HEADER}
        COMMAND ${CMAKE_COMMAND} -DINPUT=$<TARGET_FILE:kov_left_behind> -DOUTPUT=${KOV_LEFT_BEHIND_HEADER}
                -DNAME=kLeftBehindProgram -P ${CMAKE_SOURCE_DIR}/cmake/embed.cmake
        DEPENDS kov_left_behind ${CMAKE_SOURCE_DIR}/cmake/embed.cmake)
    target_sources(kov PRIVATE ${KOV_LEFT_BEHIND_HEADER})
    target_include_directories(kov PRIVATE ${CMAKE_BINARY_DIR}/generated)
    target_compile_definitions(kov PRIVATE KOV_LEFT_BEHIND_PROGRAM)
endif()
# Linked whole where the libraries allow it: a shell starts often, and the dynamic loader's
# work was most of kov's start-up.
find_library(VTERM_STATIC_LIBRARY libvterm.a)
if(VTERM_STATIC_LIBRARY)
    target_link_libraries(kov PRIVATE ${VTERM_STATIC_LIBRARY} util)
    target_link_options(kov PRIVATE -static)
else()
    target_link_libraries(kov PRIVATE ${VTERM_LIBRARY} util)
    target_link_options(kov PRIVATE -static-libstdc++ -static-libgcc)
endif()

# A packager who only wants kov turns the tests off: no GoogleTest, clang or Python then,
# and neither the unit tests nor the fuzzers are built.
option(KOV_TESTS "Build the tests and the fuzzers (needs GoogleTest, clang and Python)" ON)
if(KOV_TESTS)
    include(cmake/tests.cmake OPTIONAL)
endif()
include(cmake/bench.cmake OPTIONAL)
