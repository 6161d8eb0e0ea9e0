tarvo_add_test(tst_WindowPlacement SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_WindowPlacement.cpp LABELS app)
