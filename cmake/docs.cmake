# The screenshot renderer of the documentation: colours and glyphs of a dump made by the test.
add_test(NAME render_dump COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/docs/render_test.py)
