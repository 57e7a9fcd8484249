# The screenshot renderer of the documentation: colours and glyphs of a dump made by the test.
add_test(NAME render_dump COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/docs/render_test.py)
# The DOS package: KOV.ZIP packed, unpacked onto a DOSBox drive and its KOV.COM run there.
add_test(NAME dist_dosbox COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/docs/dist_test.py
         --build-dir ${KOV_DOS_BUILD})
set_tests_properties(dist_dosbox PROPERTIES TIMEOUT 120)
