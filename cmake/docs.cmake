# The screenshot renderer of the documentation: colours and glyphs of a dump made by the test.
add_test(NAME render_dump COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/docs/render_test.py)
# The DOS package: KOV.ZIP packed, unpacked onto a DOSBox drive and its KOV.COM run there.
add_test(NAME dist_dosbox COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/docs/dist_test.py
         --build-dir ${KOV_DOS_BUILD})
set_tests_properties(dist_dosbox PROPERTIES TIMEOUT 120)
# `make install` of a build without the tests into a staging folder, and `make uninstall`.
add_test(NAME install_staged COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/docs/install_test.py)
set_tests_properties(install_staged PROPERTIES TIMEOUT 600)
# kov(1) formats without a warning and keeps the backslashes of its DOS paths.
add_test(NAME man_page COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/docs/man_test.py)
# kov --help and --version answer and end; any other argument is ignored.
add_test(NAME host_options COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/docs/options_test.py $<TARGET_FILE:kov>)
# The screenshots' sessions start at a pinned date and time: two runs make the same picture.
add_test(NAME screenshots_pinned COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/docs/screenshots_test.py
         --build-dir ${KOV_DOS_BUILD})
set_tests_properties(screenshots_pinned PROPERTIES TIMEOUT 120)
