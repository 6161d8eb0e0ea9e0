tarvo_add_test(tst_CheckRun SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_CheckRun.cpp LABELS collect)
tarvo_add_test(tst_ParallelCheckRun SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ParallelCheckRun.cpp LABELS collect)
