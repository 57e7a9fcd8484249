# Speed measurements on the host, without sanitizers; not tests.
add_executable(kov_lookup_bench ${CMAKE_SOURCE_DIR}/bench/lookup_bench.cpp
               ${CMAKE_SOURCE_DIR}/names/name_table.cpp
               ${CMAKE_SOURCE_DIR}/base/text.cpp ${CMAKE_SOURCE_DIR}/base/heap.cpp ${CMAKE_SOURCE_DIR}/base/heap_text.cpp
               ${CMAKE_SOURCE_DIR}/base/format.cpp
               ${CMAKE_SOURCE_DIR}/core/messages.cpp ${CMAKE_SOURCE_DIR}/core/calendar.cpp
               ${CMAKE_SOURCE_DIR}/core/display.cpp
               ${CMAKE_SOURCE_DIR}/tests/fake/fake_platform.cpp ${KOV_HOST_SHARED})
target_include_directories(kov_lookup_bench PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(kov_lookup_bench PRIVATE ${KOV_WARNINGS} -O2)
