# Unit tests on the fake platform, under AddressSanitizer and UndefinedBehaviorSanitizer.
find_package(GTest REQUIRED)

file(GLOB KOV_UNIT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp)
add_executable(kov_unit_tests ${KOV_UNIT_TESTS} ${KOV_SHELL_SOURCES}
               ${CMAKE_SOURCE_DIR}/tests/fake/fake_platform.cpp ${KOV_HOST_SHARED})
target_include_directories(kov_unit_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(kov_unit_tests PRIVATE ${KOV_WARNINGS} ${KOV_SANITIZE} -g -O1)
target_link_options(kov_unit_tests PRIVATE ${KOV_SANITIZE})
target_link_libraries(kov_unit_tests PRIVATE GTest::gtest GTest::gtest_main)
include(GoogleTest)
gtest_discover_tests(kov_unit_tests DISCOVERY_TIMEOUT 60)

# The same tests once more on the fuzzers' heap, where every block lies alone between poisoned
# bytes, so that AddressSanitizer sees a byte read or written past any heap text; inside the
# real heap's one arena it cannot.  That heap's own tests run there too.
set(KOV_BLOCK_HEAP_SOURCES ${KOV_SHELL_SOURCES})
list(FILTER KOV_BLOCK_HEAP_SOURCES EXCLUDE REGEX "/base/heap\\.cpp$")
add_executable(kov_unit_tests_block_heap ${KOV_UNIT_TESTS} ${KOV_BLOCK_HEAP_SOURCES}
               ${CMAKE_SOURCE_DIR}/tests/fuzz/sanitized_heap.cpp ${CMAKE_SOURCE_DIR}/tests/fuzz/sanitized_heap_test.cpp
               ${CMAKE_SOURCE_DIR}/tests/fake/fake_platform.cpp ${KOV_HOST_SHARED})
target_include_directories(kov_unit_tests_block_heap PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(kov_unit_tests_block_heap PRIVATE ${KOV_WARNINGS} ${KOV_SANITIZE} -g -O1)
target_link_options(kov_unit_tests_block_heap PRIVATE ${KOV_SANITIZE})
target_link_libraries(kov_unit_tests_block_heap PRIVATE GTest::gtest GTest::gtest_main)
# The arena's own layout (its top and end, SHOW CORE's count above the top) is not this heap's.
gtest_discover_tests(kov_unit_tests_block_heap DISCOVERY_TIMEOUT 60 TEST_PREFIX block_heap.
                     TEST_FILTER "-Heap.*:SmallCommands.ShowCoreCountsOnlyAboveTheTop")

# The POSIX backend's own routines on the real host (paths, command words, the arguments a
# program starts with, the texts' encodings, renditions, the text stream), without the shell.
file(GLOB KOV_POSIX_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/posix/*.cpp)
set(KOV_POSIX_BACKEND ${KOV_POSIX_SOURCES})
list(FILTER KOV_POSIX_BACKEND EXCLUDE REGEX "/platform/posix/main\\.cpp$")
add_executable(kov_posix_tests ${KOV_POSIX_TESTS} ${KOV_POSIX_BACKEND} ${KOV_HOST_SHARED})
target_include_directories(kov_posix_tests PRIVATE ${CMAKE_SOURCE_DIR} ${VTERM_INCLUDE})
target_compile_options(kov_posix_tests PRIVATE ${KOV_WARNINGS} ${KOV_SANITIZE} -g -O1)
target_link_options(kov_posix_tests PRIVATE ${KOV_SANITIZE})
target_link_libraries(kov_posix_tests PRIVATE ${VTERM_LIBRARY} util GTest::gtest GTest::gtest_main)
gtest_discover_tests(kov_posix_tests DISCOVERY_TIMEOUT 60 TEST_PREFIX posix.)

# Whole-shell scenarios: the host build in a pseudo-terminal, the DOS build in DOSBox.
set(KOV_DOS_BUILD ${CMAKE_SOURCE_DIR}/build/dos CACHE PATH "DOS build directory")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
include(cmake/e2e.cmake OPTIONAL)
include(cmake/docs.cmake OPTIONAL)
include(cmake/fuzz.cmake OPTIONAL)

# The folders form one stack: the tree passes the layer check, and the check catches a
# planted upward or mutual include.
add_test(NAME layers COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check_layers.py ${CMAKE_SOURCE_DIR})
add_test(NAME layers_planted COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/layers/planted_test.py)

# A message given arguments its format does not take does not compile.
add_test(NAME message_arguments
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/messages/wrong_arguments_test.py ${CMAKE_SOURCE_DIR}
            -- ${CMAKE_CXX_COMPILER} -std=c++17)

# Exhausted memory is caught only by the checked helpers.
add_test(NAME nomem_sites COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check_nomem.py ${CMAKE_SOURCE_DIR})
