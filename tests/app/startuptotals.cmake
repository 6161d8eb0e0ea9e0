tarvo_add_test(tst_StartUpTotals SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_StartUpTotals.cpp LABELS app)
