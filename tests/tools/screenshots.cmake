# The screenshot script of the README kept working.
add_test(NAME screenshots_made
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/screenshots-made.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(screenshots_made PROPERTIES TIMEOUT 300 LABELS tools)
