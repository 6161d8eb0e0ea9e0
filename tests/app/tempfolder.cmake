tarvo_add_test(tst_TempFolder SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_TempFolder.cpp LABELS app)
