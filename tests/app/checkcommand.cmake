tarvo_add_test(tst_CheckCommand SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_CheckCommand.cpp LABELS app TIMEOUT 300)
