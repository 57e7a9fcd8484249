# The host test driver, and one CTest test per build running every scenario in
# tests/e2e/scenarios.  A DOS build or a DOSBox that is missing fails e2e_dos: it is not a skip
# (nor is a missing QEMU or mtools for e2e_freedos).
add_executable(kov_host_driver ${CMAKE_SOURCE_DIR}/tests/e2e/host_driver.cpp
               ${CMAKE_SOURCE_DIR}/platform/posix/renditions.cpp ${CMAKE_SOURCE_DIR}/platform/cp437.cpp)
target_include_directories(kov_host_driver PRIVATE ${CMAKE_SOURCE_DIR} ${VTERM_INCLUDE})
target_compile_options(kov_host_driver PRIVATE ${KOV_WARNINGS} -O2)
target_link_libraries(kov_host_driver PRIVATE ${VTERM_LIBRARY} util)

set(KOV_SCENARIOS ${CMAKE_SOURCE_DIR}/tests/e2e/scenarios)
set(KOV_RUN_SCENARIOS ${CMAKE_SOURCE_DIR}/tests/e2e/run_scenarios.py)

add_test(NAME e2e_host
         COMMAND ${CMAKE_COMMAND} -E env KOV_HOST_DRIVER=$<TARGET_FILE:kov_host_driver>
                 ${Python3_EXECUTABLE} ${KOV_RUN_SCENARIOS} --build host
                 --build-dir $<TARGET_FILE_DIR:kov> ${KOV_SCENARIOS})
add_test(NAME e2e_dos
         COMMAND ${Python3_EXECUTABLE} ${KOV_RUN_SCENARIOS} --build dos --build-dir ${KOV_DOS_BUILD}
                 ${KOV_SCENARIOS})
# The scenarios that say "freedos:", on the FreeDOS kernel with FreeCOM in QEMU (no display,
# no KVM), their keys typed on the emulated keyboard.
add_test(NAME e2e_freedos
         COMMAND ${Python3_EXECUTABLE} ${KOV_RUN_SCENARIOS} --build freedos --build-dir ${KOV_DOS_BUILD}
                 ${KOV_SCENARIOS})
set_tests_properties(e2e_host e2e_dos e2e_freedos PROPERTIES TIMEOUT 600)

# Window resizes at the prompt and while a child runs: kov in tmux, which can resize.
add_test(NAME host_resize
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/e2e/host_resize_test.py --kov $<TARGET_FILE:kov>)
set_tests_properties(host_resize PROPERTIES TIMEOUT 120)

# Programs on the host as under a plain shell: Ctrl-C, type-ahead, background jobs, a large
# paste, the window's size, RECALL in a small window, redirected input, TERM=dumb, hang-up.
add_test(NAME host_terminal
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/e2e/host_terminal_test.py --kov $<TARGET_FILE:kov>)
set_tests_properties(host_terminal PROPERTIES TIMEOUT 300)

# KOVHIST: two sessions appending to one file at once, a read-only file, a damaged file.
add_test(NAME host_history_file
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/e2e/host_history_file_test.py --kov $<TARGET_FILE:kov>)
set_tests_properties(host_history_file PROPERTIES TIMEOUT 120)
