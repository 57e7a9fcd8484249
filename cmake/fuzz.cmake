# The libFuzzer targets, built by clang++ in a project of their own (tests/fuzz), and a
# short run of each as a test, so that a target which crashes on its seeds or soon after
# fails the test run.  `make fuzz` runs them for longer.
find_program(KOV_FUZZ_CXX NAMES clang++-14 clang++)
if(NOT KOV_FUZZ_CXX)
    message(WARNING "clang++ not found: the fuzz targets are neither built nor run")
    return()
endif()

include(ExternalProject)
set(KOV_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
ExternalProject_Add(kov_fuzzers
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz
    BINARY_DIR ${KOV_FUZZ_DIR}
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${KOV_FUZZ_CXX}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")

file(GLOB KOV_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
foreach(source ${KOV_FUZZ_SOURCES})
    get_filename_component(target ${source} NAME_WE)
    add_test(NAME fuzz_${target}
             COMMAND sh ${CMAKE_SOURCE_DIR}/tests/fuzz/run_target.sh ${KOV_FUZZ_DIR}/${target}
                     ${CMAKE_SOURCE_DIR}/tests/fuzz/seeds/${target} ${KOV_FUZZ_DIR}/runs/${target} 3)
    set_tests_properties(fuzz_${target} PROPERTIES TIMEOUT 120)
endforeach()
