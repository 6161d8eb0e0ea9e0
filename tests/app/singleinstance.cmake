tarvo_add_test(tst_SingleInstance SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_SingleInstance.cpp
    LABELS app)
# The program started again as a user starts it, under a real X server with a tray.
add_test(NAME second_start_hands_over
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/second-start.sh ${CMAKE_BINARY_DIR})
set_tests_properties(second_start_hands_over PROPERTIES TIMEOUT 300 LABELS app)
