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

include(cmake/tests.cmake OPTIONAL)
include(cmake/bench.cmake OPTIONAL)
