# KOV.COM and the DOS test tools, built with g++ -m16 into build/dos.
#   cmake -S . -B build/dos -DKOV_TARGET=dos -DCMAKE_TOOLCHAIN_FILE=cmake/dos-toolchain.cmake
#   cmake --build build/dos
enable_testing()
find_package(Python3 COMPONENTS Interpreter REQUIRED)

# The build checks this against the deepest call chain (tests/dos/check_build.py).
set(KOV_DOS_STACK_SIZE 1536 CACHE STRING "Bytes of stack inside KOV.COM's segment")
# For work on the platform alone: other sources (base/ and a development main, say) in
# place of the shell's.
set(KOV_DOS_SOURCES_OVERRIDE "" CACHE STRING "Sources of KOV.COM instead of the shell's")
if(KOV_DOS_SOURCES_OVERRIDE)
    set(KOV_SHELL_SOURCES ${KOV_DOS_SOURCES_OVERRIDE})
endif()
find_program(KOV_OBJCOPY NAMES objcopy REQUIRED)

# -mregparm=3: every assembly routine called from C++ says regparm(0) in its declaration.
set(KOV_DOS_FLAGS
    -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pie -nostdlib
    -ffunction-sections -fdata-sections -fno-asynchronous-unwind-tables
    -fno-threadsafe-statics -fcheck-new -fno-delete-null-pointer-checks --param=min-pagesize=0
    -mpreferred-stack-boundary=2 -fomit-frame-pointer -mregparm=3 -DKOV_DOS
    -Wall -Wextra)
option(KOV_WERROR "Treat compiler warnings as errors" ON)
if(KOV_WERROR)
    list(APPEND KOV_DOS_FLAGS -Werror)
endif()
set(KOV_DOS_CXX_ONLY -fno-rtti -fno-exceptions)
set(KOV_DOS_LINK_FLAGS -m16 -nostdlib -no-pie -static -Wl,-m,elf_i386 -Wl,--gc-sections
    -Wl,--orphan-handling=error -Wl,--build-id=none -Wl,--no-warn-rwx-segments)

file(GLOB KOV_DOS_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/platform/dos/*.cpp
    ${CMAKE_SOURCE_DIR}/platform/dos/*.S)
list(APPEND KOV_DOS_SOURCES ${CMAKE_SOURCE_DIR}/platform/text_stream.cpp ${CMAKE_SOURCE_DIR}/platform/last_error.cpp)

# What stub.S and start.cpp share with the C++ headers (the swap request's offsets, the
# messages' texts), generated from them with the DOS compiler: tools/dos/stub_facts.cpp.
set(KOV_GENERATED ${CMAKE_BINARY_DIR}/generated)
set(KOV_STUB_FACTS ${KOV_GENERATED}/stub_facts.h)
add_custom_command(OUTPUT ${KOV_STUB_FACTS}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KOV_GENERATED}
    COMMAND ${CMAKE_CXX_COMPILER} ${KOV_DOS_FLAGS} -std=c++17 -I${CMAKE_SOURCE_DIR} -S
            -MD -MF ${KOV_GENERATED}/stub_facts.d -MT ${KOV_STUB_FACTS}
            -o ${KOV_GENERATED}/stub_facts.s ${CMAKE_SOURCE_DIR}/tools/dos/stub_facts.cpp
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/dos/stub_facts.py
            ${KOV_GENERATED}/stub_facts.s ${KOV_STUB_FACTS}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/dos/stub_facts.cpp ${CMAKE_SOURCE_DIR}/tools/dos/stub_facts.py
    DEPFILE ${KOV_GENERATED}/stub_facts.d
    VERBATIM)
set_source_files_properties(${CMAKE_SOURCE_DIR}/platform/dos/stub.S ${CMAKE_SOURCE_DIR}/platform/dos/start.cpp
    PROPERTIES OBJECT_DEPENDS ${KOV_STUB_FACTS})

set(KOV_DOS_LD ${CMAKE_SOURCE_DIR}/platform/dos/kov.ld)
add_executable(kov_com ${KOV_SHELL_SOURCES} ${KOV_DOS_SOURCES})
set_target_properties(kov_com PROPERTIES OUTPUT_NAME KOV.elf SUFFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} LINK_DEPENDS ${KOV_DOS_LD})
target_include_directories(kov_com PRIVATE ${CMAKE_SOURCE_DIR} ${KOV_GENERATED})
# The call graph with stack sizes (.ci files) feeds the stack check below.
target_compile_options(kov_com PRIVATE ${KOV_DOS_FLAGS}
    $<$<COMPILE_LANGUAGE:CXX>:-fcallgraph-info=su>)
target_link_options(kov_com PRIVATE ${KOV_DOS_LINK_FLAGS} -T ${KOV_DOS_LD}
    -Wl,--defsym=__kov_stack_size=${KOV_DOS_STACK_SIZE} -Wl,-Map=${CMAKE_BINARY_DIR}/KOV.map)
add_custom_command(TARGET kov_com POST_BUILD
    COMMAND ${KOV_OBJCOPY} -O binary $<TARGET_FILE:kov_com> ${CMAKE_BINARY_DIR}/KOV.COM
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/dos/check_build.py
            --com ${CMAKE_BINARY_DIR}/KOV.COM --map ${CMAKE_BINARY_DIR}/KOV.map
            --objects ${CMAKE_BINARY_DIR}/CMakeFiles/kov_com.dir --stack ${KOV_DOS_STACK_SIZE}
            --remove-on-failure $<TARGET_FILE:kov_com> ${CMAKE_BINARY_DIR}/KOV.COM
    BYPRODUCTS ${CMAKE_BINARY_DIR}/KOV.COM
    VERBATIM)

# KOV.COM as it answers on a processor older than the 386, which DOSBox cannot be: the same
# program with the processor check forced to fail, for the test of that answer.
add_executable(kov_old_processor ${KOV_SHELL_SOURCES} ${KOV_DOS_SOURCES})
set_target_properties(kov_old_processor PROPERTIES OUTPUT_NAME KOV286.elf SUFFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} LINK_DEPENDS ${KOV_DOS_LD})
target_include_directories(kov_old_processor PRIVATE ${CMAKE_SOURCE_DIR} ${KOV_GENERATED})
target_compile_definitions(kov_old_processor PRIVATE KOV_FORCE_OLD_PROCESSOR)
target_compile_options(kov_old_processor PRIVATE ${KOV_DOS_FLAGS})
target_link_options(kov_old_processor PRIVATE ${KOV_DOS_LINK_FLAGS} -T ${KOV_DOS_LD}
    -Wl,--defsym=__kov_stack_size=${KOV_DOS_STACK_SIZE})
add_custom_command(TARGET kov_old_processor POST_BUILD
    COMMAND ${KOV_OBJCOPY} -O binary $<TARGET_FILE:kov_old_processor> ${CMAKE_BINARY_DIR}/KOV286.COM
    BYPRODUCTS ${CMAKE_BINARY_DIR}/KOV286.COM
    VERBATIM)

# The freestanding headers the shell may use must compile for real mode.
add_library(dos_header_check OBJECT ${CMAKE_SOURCE_DIR}/tests/dos/headers.cpp)
target_compile_options(dos_header_check PRIVATE ${KOV_DOS_FLAGS})

# The DOS test tools: DUMP.COM, KEYDUMP.COM, DVSTUB.COM, VMODE.COM, PROBE.COM, MEMWALK.COM,
# RESIDENT.COM, SPOIL.COM, HOOK6.COM, LAUNCH.COM, PARENT.COM,
# CRITSPY.COM, PINCLOCK.COM, HOG.COM, SWAPTIME.COM (bench/), each one assembly file.
set(KOV_TOOL_LD ${CMAKE_SOURCE_DIR}/tools/dos/tool.ld)
foreach(tool DUMP KEYDUMP DVSTUB VMODE PROBE MEMWALK RESIDENT SPOIL HOOK6 LAUNCH PARENT CRITSPY PINCLOCK HOG SWAPTIME)
    string(TOLOWER ${tool} source)
    add_executable(tool_${source} ${CMAKE_SOURCE_DIR}/tools/dos/${source}.S)
    set_target_properties(tool_${source} PROPERTIES OUTPUT_NAME ${tool}.elf SUFFIX ""
        LINKER_LANGUAGE C RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} LINK_DEPENDS ${KOV_TOOL_LD})
    target_include_directories(tool_${source} PRIVATE ${CMAKE_SOURCE_DIR}/tools/dos)
    target_compile_options(tool_${source} PRIVATE -m16)
    target_link_options(tool_${source} PRIVATE ${KOV_DOS_LINK_FLAGS} -T ${KOV_TOOL_LD})
    add_custom_command(TARGET tool_${source} POST_BUILD
        COMMAND ${KOV_OBJCOPY} -O binary $<TARGET_FILE:tool_${source}> ${CMAKE_BINARY_DIR}/${tool}.COM
        BYPRODUCTS ${CMAKE_BINARY_DIR}/${tool}.COM
        VERBATIM)
endforeach()

add_test(NAME dos_build_check
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/dos/check_build.py
            --com ${CMAKE_BINARY_DIR}/KOV.COM --map ${CMAKE_BINARY_DIR}/KOV.map
            --objects ${CMAKE_BINARY_DIR}/CMakeFiles/kov_com.dir --stack ${KOV_DOS_STACK_SIZE})
# The same static check of message arguments under the DOS compiler and its flags.
add_test(NAME message_arguments_dos
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/messages/wrong_arguments_test.py ${CMAKE_SOURCE_DIR}
            -- ${CMAKE_CXX_COMPILER} ${KOV_DOS_FLAGS} -std=c++17)
add_test(NAME dos_processor_check
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/dos/processor_check_test.py ${CMAKE_BINARY_DIR})
# How deep the resident stub's stack goes on each of its paths.
add_test(NAME dos_stub_stack
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/dos/stub_stack_test.py ${CMAKE_BINARY_DIR})
# The swap file on a FAT disk image: made once a session, so that no clusters are lost.
add_test(NAME dos_swap_file_fat
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/dos/swap_file_fat_test.py ${CMAKE_BINARY_DIR})
add_test(NAME dos_tools
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/dos/test_tools.py ${CMAKE_BINARY_DIR})
